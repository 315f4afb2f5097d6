/*
 * Checks what the composition root puts into a service locator, by resolving objects from it and
 * driving them. Two tests fill a locator with fakes first, run registerAppServices, add the
 * features' registrations, then send events to the state machines and look for the effects in the
 * fakes or on disk. The last starts from an empty locator and checks which desktop back-ends were
 * filled in. Environment variables point file paths at temporary folders and are unset again
 * within each test.
 */
#include "app/injection_container.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/services/audio_service.h"
#include "core/services/notification_service.h"
#include "core/services/window_service.h"
#include "features/history/di/history_injection.h"
#include "features/history/presentation/bloc/history_bloc.h"
#include "features/settings/di/settings_injection.h"
#include "features/settings/presentation/bloc/settings_bloc.h"
#include "features/timer/di/timer_injection.h"
#include "features/timer/presentation/bloc/timer_bloc.h"
#include "platform/prefs/ini_preference_store.h"
#include "platform/state/event_queue.h"
#include "support/await_task.h"
#include "support/fake_audio_player.h"
#include "support/fake_notification_facility.h"
#include "support/fake_time.h"
#include "support/fake_window_manager.h"
#include "support/in_memory_preference_store.h"

namespace kestrow {
namespace {

using namespace std::chrono_literals;

// A registry whose back-ends are fakes, registered before the composition root runs, as a host
// with back-ends of its own would.
struct Registry {
  platform::ServiceLocator registry;
  // One object serves as both Clock and Timers, so a single advance() moves the time that is read
  // and the timers that fall due together.
  std::shared_ptr<testing::FakeTime> time = std::make_shared<testing::FakeTime>();
  std::shared_ptr<testing::InMemoryPreferenceStore> preferences =
      std::make_shared<testing::InMemoryPreferenceStore>();
  std::shared_ptr<testing::FakeAudioPlayer> player = std::make_shared<testing::FakeAudioPlayer>();
  std::shared_ptr<testing::FakeNotificationFacility> facility =
      std::make_shared<testing::FakeNotificationFacility>();
  std::shared_ptr<testing::FakeWindowManager> windowManager = std::make_shared<testing::FakeWindowManager>();

  Registry() {
    // The factories capture this, not the fakes, so the Registry must stay where it was built for
    // as long as anything is resolved from it.
    registry.registerLazySingleton<platform::Clock>([this] { return time; });
    registry.registerLazySingleton<platform::Timers>([this] { return time; });
    registry.registerLazySingleton<platform::PreferenceStore>([this] { return preferences; });
    registry.registerLazySingleton<platform::AudioPlayer>([this] { return player; });
    registry.registerLazySingleton<platform::NotificationFacility>([this] { return facility; });
    registry.registerLazySingleton<platform::WindowManager>([this] { return windowManager; });
  }
};

TEST(InjectionContainer, TheFeaturesRegisterInEitherOrderOverTheSharedServices) {
  using Registration = std::function<void(platform::ServiceLocator&)>;
  const Registration settings = registerSettingsDependencies;
  const Registration timer = registerTimerDependencies;
  struct Case {
    const char* name;
    std::vector<Registration> order;
  };
  // The same checks run for both orders, each with a fresh Registry, so neither feature may rely
  // on the other being registered before it.
  for (const auto& c : {Case{"settings first", {settings, timer}}, Case{"timer first", {timer, settings}}}) {
    SCOPED_TRACE(c.name);
    Registry r;
    // Stored before anything loads the settings. One-minute phases let a single short advance
    // reach the break.
    r.preferences->entries.insert_or_assign(
        "app_settings",
        platform::StoredValue::text(R"({"focusDurationMinutes":1,"breakDurationMinutes":1})"));
    testing::awaitTask(registerAppServices(r.registry));
    for (const auto& registration : c.order) registration(r.registry);

    const auto settingsMachine = r.registry.get<SettingsBloc>();
    settingsMachine->add(SettingsRequested{});
    testing::FakeTime::settle();
    // An ASSERT, since std::get on the next line throws if the state holds another alternative.
    ASSERT_TRUE(std::holds_alternative<SettingsLoaded>(settingsMachine->state()));
    const AppSettings loaded = *std::get<SettingsLoaded>(settingsMachine->state()).settings;
    EXPECT_EQ(loaded.focusDurationMinutes(), 1) << "read from the registered store";

    // The timer runs on the registered clock, timers, player and facility: a focus minute ends
    // with the bells and notifications of the break once that clock has moved on.
    const auto timerMachine = r.registry.get<TimerBloc>();
    // Awaited before the timer starts, so the service is ready by the time the phases send
    // notifications.
    testing::awaitTask(r.registry.get<NotificationService>()->initialize());
    timerMachine->add(TimerStarted{2, loaded});
    testing::FakeTime::settle();
    // The focus phase lasts 1 minute, or 60 s, so 61 s ends it and leaves the session one second
    // into the break, at phase index 1.
    r.time->advance(61s);
    EXPECT_EQ(timerMachine->state().currentPhaseIndex, 1);
    EXPECT_EQ(r.player->plays, 2) << "a bell for the change and one as the break starts";
    // The size is asserted because the next line reads element 1.
    ASSERT_EQ(r.facility->shown().size(), 2u);
    EXPECT_EQ(r.facility->shown()[1].title, "Break started");

    testing::awaitTask(r.registry.get<WindowService>()->configureMainWindow());
    EXPECT_FALSE(r.windowManager->calls.empty()) << "the window service shapes the registered window";
  }
}

// The history's state machine is one for the run, and makes no file until the history is first
// asked for; then it reads the file under the user's data folder.
TEST(InjectionContainer, TheHistoryOpensItsFileOnlyWhenFirstAskedFor) {
  // Declared before the registry and so destroyed after it: the folder is still there while the
  // objects using the file are torn down.
  QTemporaryDir data;
  qputenv("XDG_DATA_HOME", data.path().toUtf8());
  Registry r;
  testing::awaitTask(registerAppServices(r.registry));
  registerHistoryDependencies(r.registry);
  const auto history = r.registry.get<HistoryBloc>();
  // A second get must give the same pointer, so whoever asks shares one history state.
  EXPECT_EQ(r.registry.get<HistoryBloc>(), history);
  const QString file = data.filePath("Kestrow/history.sqlite");
  // By now the state machine exists and has been resolved twice, yet neither step may have created
  // the file.
  EXPECT_FALSE(QFileInfo::exists(file));
  history->add(HistoryRequested{});
  platform::EventQueue::drain();
  // Unset only after the queue has been drained, because the file is opened while the request is
  // handled.
  qunsetenv("XDG_DATA_HOME");
  EXPECT_TRUE(std::holds_alternative<HistoryLoaded>(history->state()));
  EXPECT_TRUE(QFileInfo::exists(file));
}

TEST(InjectionContainer, WithNothingRegisteredTheDesktopBackEndsAndTheUsersPreferencesAreUsed) {
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  platform::ServiceLocator registry;
  testing::awaitTask(registerAppServices(registry));
  // Unset before the ASSERT below, which could leave the test early and pass the variable on to
  // later tests. The store must therefore have settled its path during registerAppServices.
  qunsetenv("XDG_CONFIG_HOME");

  // The cast gives null for any other kind of store, which tells the INI back-end from a mere
  // PreferenceStore.
  auto store = std::dynamic_pointer_cast<platform::IniPreferenceStore>(
      registry.get<platform::PreferenceStore>());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->fileName().toStdString(), config.filePath("Kestrow/Kestrow.conf").toStdString());
  EXPECT_NE(std::dynamic_pointer_cast<platform::SystemClock>(registry.get<platform::Clock>()), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<platform::QtTimers>(registry.get<platform::Timers>()), nullptr);
  // From here on only the presence of a registration is checked, not the concrete type behind it.
  EXPECT_TRUE(registry.isRegistered<platform::NotificationFacility>());
  EXPECT_TRUE(registry.isRegistered<platform::AudioPlayer>());
  EXPECT_TRUE(registry.isRegistered<platform::WindowManager>());
  EXPECT_TRUE(registry.isRegistered<WindowService>());
  EXPECT_TRUE(registry.isRegistered<NotificationService>());
  EXPECT_TRUE(registry.isRegistered<AudioService>());
}

}  // namespace
}  // namespace kestrow
