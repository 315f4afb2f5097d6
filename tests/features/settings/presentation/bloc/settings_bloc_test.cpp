/*
 * Drives SettingsBloc with events and compares the exact sequence of states it publishes. Events
 * go through the real use cases to a scripted repository, which can answer, throw, or hold saves
 * at a gate; a subscription records each published state in a list. Work finishes asynchronously,
 * so a test must let FakeTime settle after adding events and before looking at the results.
 */
#include "features/settings/presentation/bloc/settings_bloc.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "core/error/failures.h"
#include "features/settings/data/models/app_settings_model.h"
#include "support/fake_time.h"
#include "support/gate.h"

namespace kestrow {
namespace {

using testing::FakeTime;
using testing::Gate;

// A repository whose answers the test scripts; saves can be held at a gate.
class ScriptedRepository final : public SettingsRepository {
 public:
  std::function<void()> failWith;
  std::shared_ptr<const AppSettings> stored = AppSettingsModel::defaults();
  // Not owned; the gate must outlive the saves that wait on it. Null lets saves run straight
  // through.
  Gate* holdSaves = nullptr;

  QCoro::Task<std::shared_ptr<const AppSettings>> getSettings() override {
    if (failWith) failWith();
    co_return stored;
  }
  QCoro::Task<std::shared_ptr<const AppSettings>> updateSettings(AppSettings settings) override {
    // The wait comes before the failure check, so a held save fails or succeeds by what is
    // scripted when it resumes. The settings are taken by value and so stay valid in the coroutine
    // frame meanwhile.
    if (holdSaves != nullptr) co_await *holdSaves;
    if (failWith) failWith();
    // Later loads see the saved values, and the result has the stored form's type, which the
    // equality checks depend on.
    stored = std::make_shared<const AppSettingsModel>(AppSettingsModel::fromEntity(settings));
    co_return stored;
  }
};

struct Fixture {
  std::shared_ptr<ScriptedRepository> repository = std::make_shared<ScriptedRepository>();
  SettingsBloc bloc{std::make_shared<GetSettingsUseCase>(repository),
                    std::make_shared<UpdateSettingsUseCase>(repository)};
  std::vector<SettingsState> seen;
  // Declared last so that the list exists before the callback can run and outlives the
  // subscription on destruction. The callback captures this, so a fixture must stay where it was
  // built.
  platform::Subscription subscription = bloc.subscribe([this](const SettingsState& s) { seen.push_back(s); });
};

SettingsState loaded(AppSettings::Fields fields) {
  return SettingsLoaded{std::make_shared<const AppSettingsModel>(fields)};
}

TEST(SettingsBloc, LoadsTheStoredSettings) {
  Fixture f;
  EXPECT_EQ(f.bloc.state(), SettingsState(SettingsLoading{}));
  f.bloc.add(SettingsRequested{});
  FakeTime::settle();
  // The loading state is told once more although equal to the initial one: it is the first publication.
  EXPECT_EQ(f.seen, (std::vector<SettingsState>{SettingsLoading{}, loaded({})}));

  // A second load from a loaded state shows loading again.
  f.repository->stored = std::make_shared<const AppSettingsModel>(AppSettings::Fields{.focusDurationMinutes = 50});
  f.bloc.add(SettingsRequested{});
  FakeTime::settle();
  // Loading and loaded from the first request, then loading and loaded again: four publications.
  EXPECT_EQ(f.seen.size(), 4u);
  EXPECT_EQ(f.bloc.state(), loaded({.focusDurationMinutes = 50}));
}

TEST(SettingsBloc, FailuresBecomeErrorStates) {
  struct Case {
    const char* name;
    std::function<void()> failure;
    std::string message;
  };
  const Case cases[] = {
      {"storage", [] { throw CacheFailure("Unable to read settings: SettingsFormatError: bad"); },
       "Unable to read settings: SettingsFormatError: bad"},
      {"anything else", [] { throw std::logic_error("wires crossed"); },
       "Unexpected settings error: wires crossed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new bloc for each case, so that an error left by the previous case cannot affect what is
    // published.
    Fixture f;
    f.repository->failWith = c.failure;
    f.bloc.add(SettingsRequested{});
    FakeTime::settle();
    EXPECT_EQ(f.seen, (std::vector<SettingsState>{SettingsLoading{}, SettingsError{c.message}}));

    // The script fails saves as well as loads, so this event ends in an error state equal to the
    // current one.
    f.bloc.add(SettingsUpdated{AppSettings()});
    FakeTime::settle();
    EXPECT_EQ(f.seen.size(), 2u) << "the same error again is not published";
  }
}

TEST(SettingsBloc, SavesPublishOnlyTheOutcome) {
  Fixture f;
  f.bloc.add(SettingsRequested{});
  FakeTime::settle();
  // Drops the states from loading, leaving only what the saves publish.
  f.seen.clear();

  // Saving the same values publishes an equal state, which is dropped; never a loading state.
  f.bloc.add(SettingsUpdated{AppSettings()});
  FakeTime::settle();
  EXPECT_TRUE(f.seen.empty());

  f.bloc.add(SettingsUpdated{AppSettings({.focusDurationMinutes = 30, .soundEnabled = false})});
  FakeTime::settle();
  EXPECT_EQ(f.seen, (std::vector<SettingsState>{loaded({.focusDurationMinutes = 30, .soundEnabled = false})}));
  // The published record is the stored form, not equal to a plain record with the same values.
  const auto& settings = std::get<SettingsLoaded>(f.bloc.state()).settings;
  EXPECT_NE(*settings, AppSettings({.focusDurationMinutes = 30, .soundEnabled = false}));

  f.repository->failWith = [] { throw CacheFailure("Unable to persist settings: CacheException: Failed to persist settings"); };
  f.bloc.add(SettingsUpdated{AppSettings()});
  FakeTime::settle();
  EXPECT_EQ(f.bloc.state(),
            SettingsState(SettingsError{"Unable to persist settings: CacheException: Failed to persist settings"}));
}

// Two saves in flight both run; the state ends as the one that completed last.
TEST(SettingsBloc, OverlappingSavesEndWithTheLastToComplete) {
  Fixture f;
  Gate gate;
  f.repository->holdSaves = &gate;
  f.bloc.add(SettingsUpdated{AppSettings({.focusDurationMinutes = 30})});
  f.bloc.add(SettingsUpdated{AppSettings({.focusDurationMinutes = 45})});
  FakeTime::settle();
  // Both saves have reached the repository, so the second did not wait for the first to finish.
  EXPECT_EQ(gate.waiting(), 2u);
  EXPECT_TRUE(f.seen.empty());
  gate.open();
  FakeTime::settle();
  // The saves complete in the order they were added here, 30 and then 45, and each outcome is
  // published.
  EXPECT_EQ(f.seen, (std::vector<SettingsState>{loaded({.focusDurationMinutes = 30}), loaded({.focusDurationMinutes = 45})}));
}

TEST(SettingsBloc, StateAndEventEquality) {
  const auto model = std::make_shared<const AppSettingsModel>();
  const auto plain = std::make_shared<const AppSettings>();
  // Two separate model objects: loaded states compare the records they point to, not the pointers.
  EXPECT_EQ(SettingsState(SettingsLoaded{model}), SettingsState(SettingsLoaded{std::make_shared<const AppSettingsModel>()}));
  // Same values but different concrete types, so the record's own type check carries over to the
  // state.
  EXPECT_NE(SettingsState(SettingsLoaded{model}), SettingsState(SettingsLoaded{plain}));
  EXPECT_NE(SettingsState(SettingsError{"a"}), SettingsState(SettingsError{"b"}));
  EXPECT_NE(SettingsState(SettingsLoading{}), SettingsState(SettingsError{""}));
  EXPECT_EQ(SettingsEvent(SettingsRequested{}), SettingsEvent(SettingsRequested{}));
  // The defaults have a 5 minute break against 0 here, so update events compare the settings they
  // carry.
  EXPECT_NE(SettingsEvent(SettingsUpdated{AppSettings()}),
            SettingsEvent(SettingsUpdated{AppSettings({.breakDurationMinutes = 0})}));
}

}  // namespace
}  // namespace kestrow
