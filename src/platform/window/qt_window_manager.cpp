#include "platform/window/qt_window_manager.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QStyle>

#include <cstdio>
#include <exception>
#include <stdexcept>

namespace kestrow::platform {
namespace {

// The ready callback is not awaited by anyone, so its failure is reported here, as the event loop
// reports an uncaught error.
QCoro::Task<> runDetached(WindowManager::ReadyCallback onReady) {
  try {
    co_await onReady();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kestrow: showing the window failed: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "kestrow: showing the window failed\n");
  }
}

}  // namespace

QtWindowManager::QtWindowManager(QWidget* window) : _windowPointer(window) {}

QCoro::Task<> QtWindowManager::ensureInitialized() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    throw std::logic_error("QtWindowManager: the GUI application must exist before the window manager");
  }
  _window();
  co_return;
}

QCoro::Task<> QtWindowManager::waitUntilReadyToShow(WindowOptions options, ReadyCallback onReady) {
  // A Qt widget can be shown as soon as it exists; nothing to wait for.
  _apply(options);
  if (onReady) runDetached(std::move(onReady));
  co_return;
}

QCoro::Task<> QtWindowManager::show() {
  auto& window = _window();
  if (window.windowState() & Qt::WindowMinimized) {
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
  }
  window.show();
  window.raise();
  window.activateWindow();
  co_return;
}

QCoro::Task<> QtWindowManager::focus() {
  auto& window = _window();
  window.activateWindow();
  window.setFocus(Qt::ActiveWindowFocusReason);
  co_return;
}

QScreen* QtWindowManager::targetScreen() {
  if (auto* screen = QGuiApplication::screenAt(QCursor::pos())) return screen;
  return QGuiApplication::primaryScreen();
}

QWidget& QtWindowManager::_window() {
  if (!_windowPointer) throw std::logic_error("QtWindowManager: the main window is gone");
  return *_windowPointer;
}

void QtWindowManager::_apply(const WindowOptions& options) {
  auto& window = _window();
  // Whatever state the desktop would restore, the window opens as a normal window.
  if (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) {
    window.setWindowState(Qt::WindowNoState);
  }
  if (options.titleBarStyle) {
    // Flags and translucency only take full effect before the native window is created, which is
    // why they are applied before the window is first shown.
    window.setWindowFlag(Qt::FramelessWindowHint, *options.titleBarStyle == TitleBarStyle::hidden);
  }
  if (options.backgroundColor) {
    const bool translucent = options.backgroundColor->alpha() < 255;
    window.setAttribute(Qt::WA_TranslucentBackground, translucent);
    window.setAutoFillBackground(!translucent);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, *options.backgroundColor);
    window.setPalette(palette);
  }
  if (options.minimumSize) window.setMinimumSize(*options.minimumSize);
  if (options.size) window.resize(*options.size);
  if (options.center.value_or(false)) {
    if (auto* screen = targetScreen()) {
      const QRect area = screen->availableGeometry();
      // move() places the frame, so the frame is what is centred; a window whose native side was
      // made before it became frameless may still carry a frame.
      const QSize frame = window.frameGeometry().size();
      window.move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frame, area).topLeft());
    }
  }
}

}  // namespace kestrow::platform
