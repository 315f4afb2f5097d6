#include "app/injection_container.h"

#include <memory>
#include <utility>

#include "app/app.h"
#include "core/services/audio_service.h"
#include "core/services/notification_service.h"
#include "core/services/window_service.h"
#include "features/history/di/history_injection.h"
#include "features/settings/di/settings_injection.h"
#include "features/timer/di/timer_injection.h"
#include "platform/audio/pulse_audio_player.h"
#include "platform/notifications/freedesktop_notification_facility.h"
#include "platform/prefs/ini_preference_store.h"
#include "platform/time/clock.h"
#include "platform/time/timers.h"
#include "platform/window/shared_main_window.h"

namespace kestrow {
namespace {

template <typename T>
void registerUnlessPresent(platform::ServiceLocator& registry, platform::ServiceLocator::Factory<T> factory) {
  if (!registry.isRegistered<T>()) registry.registerLazySingleton<T>(std::move(factory));
}

}  // namespace

QCoro::Task<> registerAppServices(platform::ServiceLocator& registry) {
  using namespace platform;
  if (!registry.isRegistered<PreferenceStore>()) {
    std::shared_ptr<PreferenceStore> store = co_await IniPreferenceStore::load();
    registry.registerLazySingleton<PreferenceStore>([store] { return store; });
  }
  registerUnlessPresent<WindowManager>(registry, [] { return sharedWindowManager(); });
  registerUnlessPresent<NotificationFacility>(
      registry, [] { return std::make_shared<FreedesktopNotificationFacility>(KestrowApp::applicationId); });
  // Nothing of the sound stack is loaded until a session starts (see BellPreparer).
  registerUnlessPresent<AudioPlayer>(registry, [] {
    return std::make_shared<PulseAudioPlayer>(PulseAudioPlayer::Identity{
        .applicationName = KestrowApp::title, .applicationId = KestrowApp::applicationId});
  });
  registerUnlessPresent<Clock>(registry, [] { return std::make_shared<SystemClock>(); });
  registerUnlessPresent<Timers>(registry, [] { return std::make_shared<QtTimers>(); });

  registerUnlessPresent<WindowService>(
      registry, [&registry] { return std::make_shared<WindowService>(registry.get<WindowManager>()); });
  registerUnlessPresent<NotificationService>(registry, [&registry] {
    // A notification stays up while its bell rings; the bell is looked up only when one is posted.
    return std::make_shared<NotificationService>(registry.get<NotificationFacility>(), registry.get<Timers>(),
                                                 [&registry] { return registry.get<AudioService>()->ringingLeft(); });
  });
  registerUnlessPresent<AudioService>(registry, [&registry] {
    return std::make_shared<AudioService>(registry.get<AudioPlayer>(), registry.get<Timers>());
  });
}

QCoro::Task<> initDependencies(platform::ServiceLocator& registry) {
  co_await registerAppServices(registry);
  // The features resolve what they need only when asked for it, so their order does not matter.
  registerSettingsDependencies(registry);
  registerTimerDependencies(registry);
  registerHistoryDependencies(registry);
}

}  // namespace kestrow
