/*
 * Registers the settings dependencies on a locator that already holds an in-memory store, then
 * drives the resolved blocs to show that both read from that store. A SettingsBloc is made anew
 * per request, while the repository and the PreferencesBloc are shared. Each added event is
 * followed by FakeTime::settle before the state is read, so the work it starts has finished by
 * then.
 */
#include "features/settings/di/settings_injection.h"

#include <gtest/gtest.h>

#include "features/settings/presentation/bloc/preferences_bloc.h"
#include "features/settings/presentation/bloc/settings_bloc.h"
#include "support/fake_time.h"
#include "support/in_memory_preference_store.h"

namespace kestrow {
namespace {

TEST(SettingsInjection, TheSettingsUseTheRegisteredStore) {
  platform::ServiceLocator registry;
  auto preferences = std::make_shared<testing::InMemoryPreferenceStore>();
  preferences->entries.insert_or_assign("app_settings",
                                        platform::StoredValue::text(R"({"focusDurationMinutes":50})"));
  // The lambda hands out the test's own store object, so the preferences entry inserted further
  // down, after registration, still reaches the bloc.
  registry.registerLazySingleton<platform::PreferenceStore>([preferences] { return preferences; });

  registerSettingsDependencies(registry);

  const auto first = registry.get<SettingsBloc>();
  const auto second = registry.get<SettingsBloc>();
  EXPECT_NE(first, second) << "each request makes a new state machine";
  EXPECT_EQ(registry.get<SettingsRepository>(), registry.get<SettingsRepository>());
  first->add(SettingsRequested{});
  testing::FakeTime::settle();
  // Fatal on a mismatch, because std::get on the next line would throw for any other state.
  ASSERT_TRUE(std::holds_alternative<SettingsLoaded>(first->state()));
  EXPECT_EQ(std::get<SettingsLoaded>(first->state()).settings->focusDurationMinutes(), 50);

  // The preferences: their own entry of the same store, one state machine for the whole run.
  preferences->entries.insert_or_assign("kestrow_preferences",
                                        platform::StoredValue::text(R"({"startPhasesMyself":true})"));
  const auto preferencesStateMachine = registry.get<PreferencesBloc>();
  EXPECT_EQ(preferencesStateMachine, registry.get<PreferencesBloc>());
  preferencesStateMachine->add(PreferencesRequested{});
  testing::FakeTime::settle();
  EXPECT_TRUE(preferencesStateMachine->preferencesInForce().session.startPhasesMyself);

  // The unguarded registrations refuse a second round.
  EXPECT_THROW(registerSettingsDependencies(registry), platform::ServiceLocatorError);
}

}  // namespace
}  // namespace kestrow
