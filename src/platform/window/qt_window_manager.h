#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/window/window_manager.h"

class QScreen;

namespace kestrow::platform {

// The window manager for one top-level Qt widget (the main window), which the caller owns.
//
// A hidden title bar makes the window frameless; the main window then offers its own buttons,
// move and resize (see MainWindow). A background colour that is not opaque makes the window
// translucent, which shows only where the desktop composites windows; elsewhere the desktop paints
// the transparent parts black.
class QtWindowManager final : public WindowManager {
 public:
  explicit QtWindowManager(QWidget* window);

  QCoro::Task<> ensureInitialized() override;
  QCoro::Task<> waitUntilReadyToShow(WindowOptions options, ReadyCallback onReady) override;
  QCoro::Task<> show() override;
  QCoro::Task<> focus() override;

  // The screen a new window opens on: the one under the pointer, else the primary screen.
  static QScreen* targetScreen();

 private:
  QWidget& _window();
  void _apply(const WindowOptions& options);

  QPointer<QWidget> _windowPointer;
};

}  // namespace kestrow::platform
