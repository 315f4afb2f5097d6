#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

#include "features/settings/presentation/bloc/settings_bloc.h"
#include "features/timer/presentation/bloc/timer_bloc.h"
#include "platform/desktop/desktop_button_layout.h"
#include "platform/instance/single_instance.h"
#include "platform/locator/service_locator.h"
#include "platform/window/window_manager.h"

namespace kestrow {

// Starts the application frame with the two state machines.
using RunApp = std::function<void(std::shared_ptr<TimerBloc>, std::shared_ptr<SettingsBloc>)>;

// Brings Kestrow from nothing to a shown, focused window, strictly in order and waiting for each
// step: the window manager, the registrations, the notification service, the main window; then
// the settings are asked to load (not waited for, so the first screens are built meanwhile), the
// timer state machine is made, and `runApp` starts the frame. A failing step ends start-up with
// its error; the frame is then never started.
QCoro::Task<> startKestrow(platform::ServiceLocator& registry, platform::WindowManager& windowManager,
                           RunApp runApp);

// What the running program adds to the frame from outside it; each is optional.
struct FrameLinks {
  // The window buttons follow it (it must outlive the frame or be deleted before it).
  const platform::DesktopButtonLayout* buttonLayout = nullptr;
  // Holding the application's name: the timer's status and actions are offered on its object.
  platform::SingleInstance* instance = nullptr;
};

// Puts the frame into the shared main window.
void runKestrowApp(std::shared_ptr<TimerBloc> timerStateMachine,
                   std::shared_ptr<SettingsBloc> settingsStateMachine, FrameLinks links = {});

}  // namespace kestrow
