/*
 * Runs PreferencesBloc over the repository and data source implementations down to an in-memory
 * store, and checks what loading and saving do to the preferences in force. A test adds events,
 * lets FakeTime::settle finish the work, then reads what the fixture recorded: states, change
 * notices and save outcomes. Stored text, failing writes or a gate must be set up before the
 * settle that should meet them.
 */
#include "features/settings/presentation/bloc/preferences_bloc.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "features/settings/data/datasources/preferences_local_datasource.h"
#include "features/settings/data/repositories/preferences_repository_impl.h"
#include "support/fake_time.h"
#include "support/gate.h"
#include "support/in_memory_preference_store.h"

namespace kestrow {
namespace {

using testing::FakeTime;

// Member order matters: the bloc needs the repository, which needs the store, and each record is
// declared before the subscription that fills it, so it also outlives that subscription. The
// callbacks capture this, so a Fixture must stay where it was built.
struct Fixture {
  std::shared_ptr<testing::InMemoryPreferenceStore> store =
      std::make_shared<testing::InMemoryPreferenceStore>();
  std::shared_ptr<PreferencesRepositoryImpl> repository =
      std::make_shared<PreferencesRepositoryImpl>(std::make_shared<PreferencesLocalDataSourceImpl>(store));
  PreferencesBloc bloc{std::make_shared<GetPreferencesUseCase>(repository),
                       std::make_shared<UpdatePreferencesUseCase>(repository)};
  std::vector<PreferencesState> seen;
  platform::Subscription subscription =
      bloc.subscribe([this](const PreferencesState& s) { seen.push_back(s); });
  int changes = 0;
  platform::Subscription following = bloc.watchPreferences([this] { ++changes; });
  std::vector<std::optional<std::string>> saves;
  // Called once per finished save, with nullopt when it was stored and the reason when it failed.
  std::shared_ptr<void> saveWatch =
      bloc.watchSaves([this](const std::optional<std::string>& problem) { saves.push_back(problem); });

  // A null argument leaves the store without a preferences entry; the bloc reads nothing until
  // PreferencesRequested is added.
  explicit Fixture(const char* stored = nullptr) {
    if (stored != nullptr)
      store->entries.insert_or_assign("kestrow_preferences", platform::StoredValue::text(stored));
  }
};

Preferences withLongBreaks(std::int64_t every) {
  Preferences p;
  p.session.longBreaks = {.enabled = true, .every = every, .minutes = 20};
  return p;
}

TEST(PreferencesBloc, TheDefaultsAreInForceUntilALoadBringsTheStoredOnesWithTheirProblems) {
  Fixture f(R"({"longBreaks":{"enabled":true,"every":30},"startPhasesMyself":true})");
  const PreferencesInForce& inForce = f.bloc;
  EXPECT_EQ(inForce.preferencesInForce(), Preferences{});
  f.bloc.add(PreferencesRequested{});
  FakeTime::settle();

  // The stored 30 is outside 2 to 10, so "every" alone keeps its default, while the two valid
  // fields beside it still arrive.
  Preferences expected;
  expected.session.longBreaks.enabled = true;
  expected.session.startPhasesMyself = true;
  EXPECT_EQ(inForce.preferencesInForce(), expected);
  // One state in all: subscribing did not report the initial state, and the load emitted none in
  // between.
  ASSERT_EQ(f.seen.size(), 1u);
  const auto& loaded = std::get<PreferencesLoaded>(f.seen[0]);
  EXPECT_EQ(loaded.preferences, expected);
  ASSERT_EQ(loaded.problems.size(), 1u);
  // Searching backwards from position 0 can only match at the start, so this checks the prefix and
  // leaves the rest of the message free.
  EXPECT_EQ(loaded.problems[0].rfind("\"longBreaks.every\" in kestrow_preferences must be from 2 to 10", 0),
            0u);
  EXPECT_EQ(f.changes, 1);

  // Loading the same again is no change to those who follow the preferences.
  f.bloc.add(PreferencesRequested{});
  FakeTime::settle();
  EXPECT_EQ(f.changes, 1);
}

TEST(PreferencesBloc, ASaveStoresTheWholePreferencesAndClearsTheProblems) {
  Fixture f(R"({"bell":{"length":"loud"}})");
  f.bloc.add(PreferencesRequested{});
  FakeTime::settle();
  f.bloc.add(PreferencesUpdated{withLongBreaks(3)});
  FakeTime::settle();

  EXPECT_EQ(f.bloc.preferencesInForce(), withLongBreaks(3));
  EXPECT_EQ(f.bloc.state(), PreferencesState(PreferencesLoaded{withLongBreaks(3), {}}));
  EXPECT_EQ(f.saves, (std::vector<std::optional<std::string>>{std::nullopt}));
  // The unknown length "loud" fell back to its default, so the load changed nothing and only the
  // save counts.
  EXPECT_EQ(f.changes, 1);
  ASSERT_EQ(f.store->writes.size(), 1u);
  EXPECT_NE(f.store->writes[0].find(R"("longBreaks":{"enabled":true,"every":3,"minutes":20})"),
            std::string::npos);
}

// A refused write leaves the preferences in force as the store still holds them and says why,
// also when it is the same failure twice (which no state would show).
TEST(PreferencesBloc, AFailedSaveKeepsThePreferencesInForceAndSaysWhyEachTime) {
  Fixture f;
  f.bloc.add(PreferencesRequested{});
  FakeTime::settle();
  f.store->failWrites = true;
  f.bloc.add(PreferencesUpdated{withLongBreaks(3)});
  f.bloc.add(PreferencesUpdated{withLongBreaks(3)});
  FakeTime::settle();

  EXPECT_EQ(f.bloc.preferencesInForce(), Preferences{});
  EXPECT_EQ(f.bloc.state(), PreferencesState(PreferencesLoaded{Preferences{}, {}}));
  const std::optional<std::string> why =
      "Unable to persist preferences: CacheException: Failed to persist preferences";
  EXPECT_EQ(f.saves, (std::vector<std::optional<std::string>>{why, why}));
  // Loading the empty store brought the defaults already in force, and neither save got through.
  EXPECT_EQ(f.changes, 0);
}

// Saves are not queued behind one another: the one the store completes last is in force.
TEST(PreferencesBloc, OverlappingSavesEndWithTheOneCompletedLast) {
  Fixture f;
  testing::Gate gate;
  f.store->holdWritesAt = &gate;
  f.bloc.add(PreferencesUpdated{withLongBreaks(3)});
  f.bloc.add(PreferencesUpdated{withLongBreaks(5)});
  FakeTime::settle();
  // Two writes waiting at once show that the second save started before the first had finished.
  EXPECT_EQ(gate.waiting(), 2u);
  EXPECT_EQ(f.bloc.preferencesInForce(), Preferences{}) << "nothing is in force before it is stored";
  gate.open();
  FakeTime::settle();
  EXPECT_EQ(f.bloc.preferencesInForce(), withLongBreaks(5));
  EXPECT_EQ(f.saves.size(), 2u);
}

}  // namespace
}  // namespace kestrow
