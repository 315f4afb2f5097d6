#include "features/settings/di/settings_injection.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "features/settings/presentation/bloc/settings_bloc.h"
#include "platform/prefs/qsettings_preference_store.h"
#include "support/await_task.h"
#include "support/fake_time.h"
#include "support/in_memory_preference_store.h"

namespace kestrow {
namespace {

using testing::awaitTask;

TEST(SettingsInjection, AStoreRegisteredBeforehandIsTheOneTheSettingsUse) {
  platform::ServiceLocator registry;
  auto preferences = std::make_shared<testing::InMemoryPreferenceStore>();
  preferences->entries.insert_or_assign("app_settings",
                                        platform::StoredValue::text(R"({"focusDurationMinutes":50})"));
  registry.registerLazySingleton<platform::PreferenceStore>([preferences] { return preferences; });

  awaitTask(registerSettingsDependencies(registry));

  const auto first = registry.get<SettingsBloc>();
  const auto second = registry.get<SettingsBloc>();
  EXPECT_NE(first, second) << "each request makes a new state machine";
  EXPECT_EQ(registry.get<SettingsRepository>(), registry.get<SettingsRepository>());
  first->add(SettingsRequested{});
  testing::FakeTime::settle();
  ASSERT_TRUE(std::holds_alternative<SettingsLoaded>(first->state()));
  EXPECT_EQ(std::get<SettingsLoaded>(first->state()).settings->focusDurationMinutes(), 50);

  // The unguarded registrations refuse a second round.
  EXPECT_THROW(awaitTask(registerSettingsDependencies(registry)), platform::ServiceLocatorError);
}

TEST(SettingsInjection, WithoutAStoreTheUsersPreferencesAreLoaded) {
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  platform::ServiceLocator registry;
  awaitTask(registerSettingsDependencies(registry));
  auto store = std::dynamic_pointer_cast<platform::QSettingsPreferenceStore>(registry.get<platform::PreferenceStore>());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->fileName().toStdString(), config.filePath("Kestrow/Kestrow.conf").toStdString());
  qunsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace kestrow
