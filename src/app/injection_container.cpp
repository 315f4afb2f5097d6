#include "app/injection_container.h"

#include <QGuiApplication>

#include <cstdio>
#include <exception>
#include <memory>
#include <utility>

#include "app/app.h"
#include "app/desk_watches.h"
#include "app/notification_icon.h"
#include "core/services/audio_service.h"
#include "core/services/notification_service.h"
#include "core/services/window_service.h"
#include "features/history/di/history_injection.h"
#include "features/settings/di/settings_injection.h"
#include "features/timer/di/timer_injection.h"
#include "platform/audio/pulse_audio_player.h"
#include "platform/notifications/desktop_notification_hold.h"
#include "platform/notifications/freedesktop_notification_facility.h"
#include "platform/notifications/gnome_banner_hold.h"
#include "platform/notifications/plasma_notification_hold.h"
#include "platform/prefs/ini_preference_store.h"
#include "platform/time/clock.h"
#include "platform/time/timers.h"
#include "platform/window/shared_main_window.h"

namespace kestrow {
namespace {

QCoro::Task<> bringForwardReporting(std::shared_ptr<WindowService> windowService, std::string activationToken) {
  try {
    co_await windowService->bringForward(std::move(activationToken));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kestrow: could not bring the window forward: %s\n", error.what());
  }
}

// When `T` already has an entry, the factory is dropped without being run.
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
  registerUnlessPresent<NotificationFacility>(registry, [] {
    // The window icon's picture, for notification servers that cannot find the icon by name.
    return std::make_shared<FreedesktopNotificationFacility>(KestrowApp::applicationId, [] {
      return notificationIconPixels(KestrowApp::applicationId, QStringLiteral(":/icons/kestrow.png"),
                                    QProcessEnvironment::systemEnvironment());
    });
  });
  // Holding other programs' notifications back during focus: Plasma's server where it offers it,
  // else GNOME's setting. Plasma's server also says when the desktop is quiet of itself.
  registerUnlessPresent<PlasmaNotificationHold>(registry, [] {
    auto server = std::make_shared<PlasmaNotificationHold>(QDBusConnection::sessionBus(), KestrowApp::applicationId);
    server->start();
    return server;
  });
  registerUnlessPresent<NotificationHold>(registry, [&registry] {
    return std::make_shared<DesktopNotificationHold>(std::vector<std::shared_ptr<NotificationHold>>{
        registry.get<PlasmaNotificationHold>(),
        std::make_shared<GnomeBannerHold>(qEnvironmentVariable("XDG_CURRENT_DESKTOP"))});
  });
  registerUnlessPresent<DesktopQuiet>(registry, [&registry] { return registry.get<PlasmaNotificationHold>(); });
  // Nothing of the sound stack is loaded until a session starts (see BellPreparer).
  registerUnlessPresent<AudioPlayer>(registry, [] {
    return std::make_shared<PulseAudioPlayer>(PulseAudioPlayer::Identity{
        .applicationName = KestrowApp::title, .applicationId = KestrowApp::applicationId});
  });
  // Made when the frame starts, for the desktop Qt runs on.
  registerUnlessPresent<DeskFollower::Watches>(registry, [&registry] {
    auto watches = std::make_shared<DeskFollower::Watches>(makeDeskWatches(QGuiApplication::platformName()));
    // The preferences page says which way of holding notifications back works here.
    watches->hold = registry.get<NotificationHold>();
    return watches;
  });
  registerUnlessPresent<Clock>(registry, [] { return std::make_shared<SystemClock>(); });
  registerUnlessPresent<Timers>(registry, [] { return std::make_shared<QtTimers>(); });

  registerUnlessPresent<WindowService>(
      registry, [&registry] { return std::make_shared<WindowService>(registry.get<WindowManager>()); });
  registerUnlessPresent<NotificationService>(registry, [&registry] {
    // A notification stays up while its bell rings; the bell is looked up only when one is posted.
    auto service = std::make_shared<NotificationService>(
        registry.get<NotificationFacility>(), registry.get<Timers>(),
        [&registry] { return registry.get<AudioService>()->ringingLeft(); });
    // A click on a notification brings the window forward, as the panel icon's Show Kestrow does.
    service->setOnOpen(
        [&registry](const std::string& activationToken) { bringWindowForward(registry, activationToken); });
    return service;
  });
  registerUnlessPresent<AudioService>(registry, [&registry] {
    return std::make_shared<AudioService>(registry.get<AudioPlayer>(), registry.get<Timers>());
  });
}

void bringWindowForward(platform::ServiceLocator& registry, std::string activationToken) {
  [[maybe_unused]] auto bringing = bringForwardReporting(registry.get<WindowService>(), std::move(activationToken));
}

QCoro::Task<> initDependencies(platform::ServiceLocator& registry) {
  co_await registerAppServices(registry);
  // The features resolve what they need only when asked for it, so their order does not matter.
  registerSettingsDependencies(registry);
  registerTimerDependencies(registry);
  registerHistoryDependencies(registry);
}

}  // namespace kestrow
