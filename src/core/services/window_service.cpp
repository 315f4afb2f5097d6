#include "core/services/window_service.h"

#include "platform/support/activation_token.h"

namespace kestrow {
namespace {

// A function rather than a capturing lambda coroutine: its frame keeps its own copy of the manager,
// however long the caller keeps the callback that started it.
QCoro::Task<> showAndFocus(std::shared_ptr<platform::WindowManager> windowManager) {
  co_await windowManager->show();
  co_await windowManager->focus();
}

}  // namespace

WindowService::WindowService(std::shared_ptr<platform::WindowManager> windowManager)
    : _windowManager(std::move(windowManager)) {}

QCoro::Task<> WindowService::configureMainWindow() {
  // Built as a local: GCC 12 destroys a braced temporary inside a co_await expression twice.
  platform::WindowOptions options{
      .size = size,
      .center = true,
      .minimumSize = minimumSize,
      .backgroundColor = QColor(0, 0, 0, 0),
      .titleBarStyle = platform::TitleBarStyle::hidden,
  };
  platform::WindowManager::ReadyCallback onReady = [windowManager = _windowManager] {
    return showAndFocus(windowManager);
  };
  co_await _windowManager->waitUntilReadyToShow(std::move(options), std::move(onReady));
}

QCoro::Task<> WindowService::bringForward(std::string activationToken) {
  // Kept for the windowing layer, which hands it to the compositor as it activates the window; a
  // token that is no compositor's (empty, too long, with control characters) is not kept, and the
  // window is shown all the same.
  if (!activationToken.empty()) platform::keepActivationToken(activationToken);
  co_await showAndFocus(_windowManager);
}

}  // namespace kestrow
