/*
 * Drives startKestrow to its end over fakes and checks the order of its steps, what is left when a
 * step throws, and what the registry hands out afterwards. The fixture fills the registry, then
 * run() starts Kestrow and captures the two state machines passed to the frame callback. The tests
 * read the shared log for the order and the captured pointers for the outcome. Each scenario needs
 * its own fixture, because the log and the registrations pile up in it.
 */
#include "app/startup.h"

#include "app/injection_container.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/services/audio_service.h"
#include "core/services/notification_service.h"
#include "core/services/window_service.h"
#include "support/await_task.h"
#include "support/fake_time.h"
#include "support/fake_audio_player.h"
#include "support/fake_notification_facility.h"
#include "support/fake_window_manager.h"
#include "support/in_memory_preference_store.h"

namespace kestrow {
namespace {

using Log = std::vector<std::string>;

// A registry with the platform-facing pieces already registered, as the composition root allows;
// everything else is registered by start-up itself. The window manager and the notification
// facility write every call into one log, so the order of the steps shows.
struct Startup {
  // Declared first and so destroyed last: the window manager and the facility hold pointers to it.
  Log log;
  platform::ServiceLocator registry;
  testing::FakeWindowManager windowManager;
  std::shared_ptr<testing::FakeNotificationFacility> facility = std::make_shared<testing::FakeNotificationFacility>();
  std::shared_ptr<testing::InMemoryPreferenceStore> preferences = std::make_shared<testing::InMemoryPreferenceStore>();
  std::shared_ptr<testing::FakeTime> time = std::make_shared<testing::FakeTime>();
  std::shared_ptr<NotificationService> notifications = std::make_shared<NotificationService>(facility, time);
  std::shared_ptr<AudioService> audio =
      std::make_shared<AudioService>(std::make_shared<testing::FakeAudioPlayer>(), time);
  std::shared_ptr<TimerBloc> startedTimer;
  std::shared_ptr<SettingsBloc> startedSettings;
  // Starts as true so that a frame callback that never ran fails the check for false.
  bool settingsLoadedWhenFrameStarted = true;

  // The journal pointers and the captured `this` tie everything to this object's address, so a
  // Startup must not be copied or moved.
  Startup() {
    windowManager.journal = &log;
    facility->journal = &log;
    registry.registerLazySingleton<platform::PreferenceStore>([this] { return preferences; });
    registry.registerLazySingleton<WindowService>([this] {
      // Written when the factory runs, not when it is registered, so the log shows at which step
      // start-up first asks for the service.
      log.push_back("window service made");
      // The empty deleter is needed because the window manager is a member of the fixture, which
      // the shared pointer must not delete.
      return std::make_shared<WindowService>(std::shared_ptr<platform::WindowManager>(
          &windowManager, [](platform::WindowManager*) {}));
    });
    registry.registerLazySingleton<NotificationService>([this] { return notifications; });
    registry.registerLazySingleton<AudioService>([this] { return audio; });
    registry.registerLazySingleton<platform::Clock>([this] { return time; });
    registry.registerLazySingleton<platform::Timers>([this] { return time; });
  }

  // A failing step surfaces here as an exception out of awaitTask; the callback's captures then
  // keep their initial values.
  void run() {
    testing::awaitTask(startKestrow(registry, windowManager, [this](auto timer, auto settings) {
      log.push_back("frame started");
      // Sampled inside the callback, since the state may move on later. Any state other than
      // SettingsLoading counts as loaded.
      settingsLoadedWhenFrameStarted = !std::holds_alternative<SettingsLoading>(settings->state());
      startedTimer = std::move(timer);
      startedSettings = std::move(settings);
    }));
  }
};

TEST(Startup, RunsEveryStepInOrderAndDoesNotWaitForTheSettings) {
  Startup s;
  s.preferences->entries.insert_or_assign("app_settings",
                                          platform::StoredValue::text(R"({"focusDurationMinutes":50})"));
  s.run();
  // Showing and focusing are started once the window is ready; this window manager finishes them at once.
  EXPECT_EQ(s.log, (Log{"window.ensureInitialized", "notifications.initialize", "notifications.requestPermissions",
                        "window service made", "window.waitUntilReadyToShow", "window.show", "window.shown",
                        "window.focus", "frame started"}));
  EXPECT_FALSE(s.settingsLoadedWhenFrameStarted) << "the first screens are built while the settings load";

  // Lets the pending load finish; std::get below throws if the state is still SettingsLoading.
  testing::FakeTime::settle();
  const auto& loaded = std::get<SettingsLoaded>(s.startedSettings->state());
  EXPECT_EQ(loaded.settings->focusDurationMinutes(), 50) << "the registered store is the one read";
  EXPECT_TRUE(s.preferences->writes.empty()) << "start-up only reads the settings";

  EXPECT_EQ(s.registry.get<NotificationService>(), s.notifications) << "the registration made beforehand stays";
  EXPECT_NE(s.startedTimer, nullptr);
}

TEST(Startup, AFailingStepEndsStartUpBeforeTheFrame) {
  struct Case {
    const char* name;
    std::function<void(Startup&)> breakIt;
    const char* lastStep;  // the step that failed: nothing after it ran
  };
  const Case cases[] = {
      {"window system", [](Startup& s) { s.windowManager.failInitialize = true; }, "window.ensureInitialized"},
      {"notifications", [](Startup& s) { s.facility->failInitialize = true; }, "notifications.initialize"},
      {"window", [](Startup& s) { s.windowManager.failWait = true; }, "window.waitUntilReadyToShow"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Startup s;
    // The fault has to be set after construction and before run().
    c.breakIt(s);
    EXPECT_THROW(s.run(), std::runtime_error);
    EXPECT_EQ(s.startedTimer, nullptr);
    // Guards back(), which is undefined on an empty vector.
    ASSERT_FALSE(s.log.empty());
    EXPECT_EQ(s.log.back(), c.lastStep);
  }
}

TEST(Startup, EachRequestMakesANewTimerStateMachineAndRegistrationIsOnce) {
  Startup s;
  s.run();
  const auto second = s.registry.get<TimerBloc>();
  // The first timer is still held by the fixture, so a new one cannot reuse its address and
  // compare equal by chance.
  EXPECT_NE(second, s.startedTimer);
  EXPECT_EQ(s.registry.get<AudioService>(), s.audio);
  EXPECT_THROW(testing::awaitTask(initDependencies(s.registry)), platform::ServiceLocatorError)
      << "the unguarded registrations refuse a second round";
}

}  // namespace
}  // namespace kestrow
