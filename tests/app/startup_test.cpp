#include "app/startup.h"

#include "app/injection_container.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/services/audio_service.h"
#include "core/services/notification_service.h"
#include "core/services/window_service.h"
#include "support/await_task.h"
#include "support/fake_time.h"
#include "support/frame_fixture.h"
#include "support/in_memory_preference_store.h"

namespace kestrow {
namespace {

using Log = std::vector<std::string>;

// A window manager writing to the shared log; any step can be made to fail.
class LoggingWindowManager final : public platform::WindowManager {
 public:
  explicit LoggingWindowManager(Log& log) : _log(log) {}
  std::string failAt;

  QCoro::Task<> ensureInitialized() override { return step("window manager initialised"); }
  QCoro::Task<> waitUntilReadyToShow(platform::WindowOptions, ReadyCallback onReady) override {
    co_await step("window ready");
    auto ready = onReady();  // runs on by itself, as with the real window
  }
  QCoro::Task<> show() override { return step("window shown"); }
  QCoro::Task<> focus() override { return step("window focused"); }

 private:
  QCoro::Task<> step(std::string name) {
    _log.push_back(name);
    if (name == failAt) throw std::runtime_error(name + " failed");
    co_return;
  }
  Log& _log;
};

class LoggingNotifications final : public platform::NotificationFacility {
 public:
  explicit LoggingNotifications(Log& log) : _log(log) {}
  bool failInitialize = false;

  QCoro::Task<std::optional<bool>> initialize(platform::NotificationSettings, ResponseCallback) override {
    _log.push_back("notifications initialised");
    if (failInitialize) throw std::runtime_error("the notification facility is broken");
    co_return true;
  }
  QCoro::Task<std::optional<bool>> requestPermissions(platform::NotificationPermissions) override {
    _log.push_back("permissions requested");
    co_return false;  // denied: start-up goes on
  }
  QCoro::Task<> show(int, std::string, std::string, std::string, platform::NotificationDetails) override {
    co_return;
  }

 private:
  Log& _log;
};

// A registry with the platform-facing pieces already registered, as the guarded registrations
// allow; everything else is registered by start-up itself.
struct Startup {
  Log log;
  platform::ServiceLocator registry;
  LoggingWindowManager windowManager{log};
  std::shared_ptr<LoggingNotifications> facility = std::make_shared<LoggingNotifications>(log);
  std::shared_ptr<testing::InMemoryPreferenceStore> preferences = std::make_shared<testing::InMemoryPreferenceStore>();
  std::shared_ptr<testing::FakeTime> time = std::make_shared<testing::FakeTime>();
  std::shared_ptr<NotificationService> notifications = std::make_shared<NotificationService>(facility);
  std::shared_ptr<AudioService> audio =
      std::make_shared<AudioService>(std::make_shared<testing::QuietPlayer>(), time);
  std::shared_ptr<TimerBloc> startedTimer;
  std::shared_ptr<SettingsBloc> startedSettings;
  bool settingsLoadedWhenFrameStarted = true;

  Startup() {
    registry.registerLazySingleton<platform::PreferenceStore>([this] { return preferences; });
    registry.registerLazySingleton<WindowService>([this] {
      log.push_back("window service made");
      return std::make_shared<WindowService>(std::shared_ptr<platform::WindowManager>(
          &windowManager, [](platform::WindowManager*) {}));
    });
    registry.registerLazySingleton<NotificationService>([this] { return notifications; });
    registry.registerLazySingleton<AudioService>([this] { return audio; });
  }

  void run() {
    testing::awaitTask(startKestrow(registry, windowManager, [this](auto timer, auto settings) {
      log.push_back("frame started");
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
  EXPECT_EQ(s.log, (Log{"window manager initialised", "notifications initialised", "permissions requested",
                        "window service made", "window ready", "window shown", "window focused", "frame started"}));
  EXPECT_FALSE(s.settingsLoadedWhenFrameStarted) << "the first screens are built while the settings load";

  testing::FakeTime::settle();
  const auto& loaded = std::get<SettingsLoaded>(s.startedSettings->state());
  EXPECT_EQ(loaded.settings->focusDurationMinutes(), 50) << "the registered store is the one read";
  EXPECT_TRUE(s.preferences->writes.empty()) << "start-up only reads the settings";

  EXPECT_EQ(s.registry.get<NotificationService>(), s.notifications) << "the registration made beforehand stays";
  EXPECT_NE(s.startedTimer, nullptr);
}

TEST(Startup, AFailingStepEndsStartUpBeforeTheFrame) {
  for (const std::string step : {"window manager initialised", "window ready"}) {
    SCOPED_TRACE(step);
    Startup s;
    s.windowManager.failAt = step;
    EXPECT_THROW(s.run(), std::runtime_error);
    EXPECT_EQ(s.startedTimer, nullptr);
    EXPECT_EQ(std::count(s.log.begin(), s.log.end(), "frame started"), 0);
  }
  Startup broken;
  broken.facility->failInitialize = true;
  EXPECT_THROW(broken.run(), std::runtime_error);
  EXPECT_EQ(broken.startedTimer, nullptr);
  EXPECT_EQ(std::count(broken.log.begin(), broken.log.end(), "window ready"), 0);
}

TEST(Startup, EachRequestMakesANewTimerStateMachineAndRegistrationIsOnce) {
  Startup s;
  s.run();
  const auto second = s.registry.get<TimerBloc>();
  EXPECT_NE(second, s.startedTimer);
  EXPECT_EQ(s.registry.get<AudioService>(), s.audio);
  EXPECT_THROW(testing::awaitTask(initDependencies(s.registry)), platform::ServiceLocatorError)
      << "the unguarded registrations refuse a second round";
}

}  // namespace
}  // namespace kestrow
