#include <QApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <exception>
#include <memory>

#include "core/services/window_service.h"
#include "platform/window/main_window.h"
#include "platform/window/qt_window_manager.h"
#include "platform/window/window_buttons.h"

// Opens the main window through the window service, as start-up does, then prints what it got:
//   window <X window id>
//   geometry <x> <y> <width> <height>
//   minimum <width> <height>
//   state <Qt window state>
//   screen <name> <x> <y> <width> <height>   (the usable area of the screen the window is on)
// and stays open until killed. With "maximized" or "fullscreen" as argument, the window is first
// put in that state, as a desktop restoring a session would.
using namespace kestrow;

namespace {

QCoro::Task<> openAndReport(platform::MainWindow& window, std::shared_ptr<platform::QtWindowManager> manager) {
  try {
    co_await manager->ensureInitialized();
    WindowService service(manager);
    co_await service.configureMainWindow();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "window_probe: %s\n", error.what());
    QCoreApplication::exit(1);
    co_return;
  }
  if (!QTest::qWaitForWindowExposed(&window, 10000)) {
    std::fprintf(stderr, "window_probe: the window was never shown\n");
    QCoreApplication::exit(1);
    co_return;
  }
  const QRect geometry = window.geometry();
  const QScreen* screen = window.screen();
  const QRect area = screen->availableGeometry();
  std::printf("window %llu\ngeometry %d %d %d %d\nminimum %d %d\nstate %d\nscreen %s %d %d %d %d\n",
              static_cast<unsigned long long>(window.winId()), geometry.x(), geometry.y(), geometry.width(),
              geometry.height(), window.minimumWidth(), window.minimumHeight(), static_cast<int>(window.windowState()),
              qPrintable(screen->name()), area.x(), area.y(), area.width(), area.height());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const QString start = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

  platform::MainWindow window;
  window.setWindowTitle(QStringLiteral("Kestrow window probe"));
  auto* content = new QWidget;
  content->setAutoFillBackground(true);
  QPalette palette = content->palette();
  palette.setColor(QPalette::Window, QColor(0xFF111418));
  content->setPalette(palette);
  auto* layout = new QVBoxLayout(content);
  auto* top = new QHBoxLayout;
  top->addStretch();
  top->addWidget(new platform::WindowButtons);
  layout->addLayout(top);
  layout->addStretch();
  window.setContent(content);

  if (start == QLatin1String("maximized")) window.setWindowState(Qt::WindowMaximized);
  if (start == QLatin1String("fullscreen")) window.setWindowState(Qt::WindowFullScreen);

  auto manager = std::make_shared<platform::QtWindowManager>(&window);
  QCoro::Task<> opening;
  QTimer::singleShot(0, &app, [&] { opening = openAndReport(window, manager); });
  return QApplication::exec();
}
