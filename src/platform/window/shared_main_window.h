#pragma once

#include <memory>

#include "platform/window/main_window.h"
#include "platform/window/window_manager.h"

namespace kestrow::platform {

// The application's one main window, made on first use (the application object must exist by
// then) and kept for the rest of the run.
MainWindow& sharedMainWindow();

// The window manager of that window, shared by everything that shapes or shows it.
std::shared_ptr<WindowManager> sharedWindowManager();

}  // namespace kestrow::platform
