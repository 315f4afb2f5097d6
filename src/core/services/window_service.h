#pragma once

#include <QCoro/QCoroTask>

#include <memory>

#include "platform/window/window_manager.h"

namespace kestrow {

// Gives the main window its shape at start-up (980 x 660, centred, at least 880 x 600, transparent,
// no title bar but its window buttons), then shows and focuses it.
class WindowService final {
 public:
  static constexpr QSize size{980, 660};
  static constexpr QSize minimumSize{880, 600};

  explicit WindowService(std::shared_ptr<platform::WindowManager> windowManager);

  // Completes once the window manager has the window ready with the options applied; showing and
  // focusing follow without being waited for. Failures of the window manager reach the caller.
  QCoro::Task<> configureMainWindow();

 private:
  std::shared_ptr<platform::WindowManager> _windowManager;
};

}  // namespace kestrow
