#pragma once

#include <QCoro/QCoroTask>

#include <memory>
#include <string>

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

  // Brings the running window back in front of the user: restored when minimised, shown, raised
  // and focused. The one way every "show Kestrow" request goes (the panel icon, a click on a
  // notification, a second launch), so that each does what the others do. `activationToken` is
  // the desktop's token for the click that asked (Wayland's xdg-activation), which lets the
  // compositor hand the window the focus; empty, the window goes forward with whatever token was
  // kept last, or none. Failures of the window manager reach the caller.
  QCoro::Task<> bringForward(std::string activationToken = {});

 private:
  std::shared_ptr<platform::WindowManager> _windowManager;
};

}  // namespace kestrow
