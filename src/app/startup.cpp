#include "app/startup.h"

#include "app/app.h"
#include "app/injection_container.h"
#include "core/services/notification_service.h"
#include "core/services/window_service.h"
#include "platform/window/shared_main_window.h"
#include "platform/window/window_buttons.h"

namespace kestrow {

QCoro::Task<> startKestrow(platform::ServiceLocator& registry, platform::WindowManager& windowManager,
                           RunApp runApp) {
  co_await windowManager.ensureInitialized();
  co_await initDependencies(registry);
  co_await registry.get<NotificationService>()->initialize();
  co_await registry.get<WindowService>()->configureMainWindow();

  auto settingsStateMachine = registry.get<SettingsBloc>();
  settingsStateMachine->add(SettingsRequested{});
  auto timerStateMachine = registry.get<TimerBloc>();
  runApp(std::move(timerStateMachine), std::move(settingsStateMachine));
}

void runKestrowApp(std::shared_ptr<TimerBloc> timerStateMachine,
                   std::shared_ptr<SettingsBloc> settingsStateMachine,
                   const platform::DesktopButtonLayout* buttonLayout) {
  const KestrowApp app(std::move(timerStateMachine), std::move(settingsStateMachine));
  auto& window = platform::sharedMainWindow();
  window.setWindowTitle(KestrowApp::title);
  QWidget* frame = app.build();
  window.setContent(frame);
  auto* buttons = frame->findChild<platform::WindowButtons*>();
  if (buttonLayout == nullptr || buttons == nullptr) return;
  buttons->setButtonLayout(buttonLayout->layout());
  QObject::connect(buttonLayout, &platform::DesktopButtonLayout::changed, buttons,
                   [buttons, buttonLayout] { buttons->setButtonLayout(buttonLayout->layout()); });
}

}  // namespace kestrow
