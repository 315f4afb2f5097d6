#include "platform/window/shared_main_window.h"

#include "platform/window/qt_window_manager.h"

namespace kestrow::platform {

MainWindow& sharedMainWindow() {
  // Never destroyed: the window lives as long as the process, and destroying widgets after the
  // application object is gone is not allowed.
  static auto* window = new MainWindow;
  return *window;
}

std::shared_ptr<WindowManager> sharedWindowManager() {
  static const auto manager = std::make_shared<QtWindowManager>(&sharedMainWindow());
  return manager;
}

}  // namespace kestrow::platform
