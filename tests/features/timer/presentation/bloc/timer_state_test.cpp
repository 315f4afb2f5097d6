/*
 * Pins down how timer states and timer events behave as plain values. The state tests start from
 * one running state, derive variants with copyWith or build them whole, and compare them by
 * equality, by current phase and by text form. Phase lookup is driven across indexes inside and
 * outside the plan, and the shared initial state is checked too. The event test wraps payloads in
 * TimerEvent, so that both the kind of event and its contents take part in the comparison.
 */
#include "features/timer/presentation/bloc/timer_state.h"

#include <gtest/gtest.h>

#include "features/timer/presentation/bloc/timer_event.h"

namespace kestrow {
namespace {

using platform::DateTime;

// Sixty minutes in four phases, so the valid phase indexes are 0 to 3.
const PhaseList plan{{SessionPhaseType::focus, 25}, {SessionPhaseType::breakTime, 5},
                     {SessionPhaseType::focus, 25}, {SessionPhaseType::breakTime, 5}};

// The numbers agree with the plan: index 1 is the 5-minute break, hence 300 seconds in total, with
// 200 still to run.
TimerState running() {
  return TimerState{TimerStatus::running, plan, 1, 200, 300, DateTime{5'000'000, false}};
}

TEST(TimerState, CopyWithKeepsWhatIsNotGivenAndClearsOnlyOnRequest) {
  const auto state = running();
  // With no field given, the copy must equal its source.
  EXPECT_EQ(state.copyWith({}), state);

  const auto ticked = state.copyWith({.remainingSeconds = 199});
  EXPECT_EQ(ticked, (TimerState{TimerStatus::running, plan, 1, 199, 300, DateTime{5'000'000, false}}));

  // A separate flag is needed because leaving targetEndTime out means "keep it", so an omitted
  // value cannot also mean "remove it".
  const auto paused = state.copyWith({.status = TimerStatus::paused, .clearTargetEndTime = true});
  EXPECT_EQ(paused.targetEndTime, std::nullopt);
  EXPECT_EQ(paused.phases, plan);

  // The flag wins over a given end time; an end time alone replaces the old one.
  EXPECT_EQ(state.copyWith({.targetEndTime = DateTime{9}, .clearTargetEndTime = true}).targetEndTime, std::nullopt);
  // Starts from the paused copy, which has no end time, so this covers setting one where there was
  // none.
  EXPECT_EQ(paused.copyWith({.targetEndTime = DateTime{9}}).targetEndTime, DateTime{9});
}

TEST(TimerState, EqualityComparesEveryPropertyIncludingTheEndTimesFlag) {
  const auto state = running();
  // Each entry departs from the running state in one property only, so an equality that skipped
  // that property would fail on that entry. The last two time entries cover the flag inside the
  // end time and the absence of an end time.
  const TimerState differing[] = {
      state.copyWith({.status = TimerStatus::paused}),
      TimerState{TimerStatus::running, PhaseList{{SessionPhaseType::focus, 25}}, 1, 200, 300, DateTime{5'000'000}},
      state.copyWith({.currentPhaseIndex = 2}),
      state.copyWith({.remainingSeconds = 201}),
      state.copyWith({.currentPhaseTotalSeconds = 1'500}),
      state.copyWith({.targetEndTime = DateTime{5'000'000, true}}),
      state.copyWith({.clearTargetEndTime = true}),
  };
  for (const auto& other : differing) {
    SCOPED_TRACE(other.toString());
    EXPECT_NE(other, state);
  }
  // Plans compare element by element, not by identity.
  const PhaseList samePlan{{SessionPhaseType::focus, 25}, {SessionPhaseType::breakTime, 5},
                           {SessionPhaseType::focus, 25}, {SessionPhaseType::breakTime, 5}};
  EXPECT_EQ((TimerState{TimerStatus::running, samePlan, 1, 200, 300, DateTime{5'000'000}}), state);
}

TEST(TimerState, CurrentPhaseAcrossIndexes) {
  struct Case {
    std::int64_t index;
    SessionPhaseType type;
    bool active;
  };
  // The nearest misses are -1 and 4. The 64-bit limits would expose a lookup that narrows the
  // index or does arithmetic on it before checking the range.
  const Case cases[] = {
      {-1, SessionPhaseType::completed, false},
      {0, SessionPhaseType::focus, true},
      {1, SessionPhaseType::breakTime, true},
      {3, SessionPhaseType::breakTime, true},  // a completed session keeps its last index
      {4, SessionPhaseType::completed, false},
      {std::numeric_limits<std::int64_t>::max(), SessionPhaseType::completed, false},
      {std::numeric_limits<std::int64_t>::min(), SessionPhaseType::completed, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    const auto state = running().copyWith({.currentPhaseIndex = c.index});
    EXPECT_EQ(state.currentPhaseType(), c.type);
    EXPECT_EQ(state.hasActivePhase(), c.active);
  }
  // Bound by reference on purpose: the last check compares addresses, so initial() has to return
  // the same object on each call, not an equal copy.
  const auto& initial = TimerState::initial();
  EXPECT_EQ(initial, (TimerState{TimerStatus::initial, {}, -1, 0, 0, std::nullopt}));
  EXPECT_EQ(initial.currentPhaseType(), SessionPhaseType::completed);
  EXPECT_FALSE(initial.hasActivePhase());
  EXPECT_EQ(&TimerState::initial(), &initial);
}

// The text form is what a failure or a trace shows of a state: two states that differ in any
// property must read differently.
TEST(TimerState, TextFormTellsDifferingStatesApart) {
  const auto state = running();
  // The end time also varies by a single unit, 5'000'001 against 5'000'000, so the text may not
  // round it away.
  const TimerState states[] = {
      state,
      state.copyWith({.status = TimerStatus::initial}),
      state.copyWith({.status = TimerStatus::paused}),
      state.copyWith({.status = TimerStatus::completed}),
      TimerState{TimerStatus::running, PhaseList{{SessionPhaseType::focus, 25}}, 1, 200, 300,
                 DateTime{5'000'000}},
      TimerState{TimerStatus::running, PhaseList{{SessionPhaseType::breakTime, 25}}, 1, 200, 300,
                 DateTime{5'000'000}},
      TimerState{TimerStatus::running, PhaseList{{SessionPhaseType::completed, 25}}, 1, 200, 300,
                 DateTime{5'000'000}},
      TimerState{TimerStatus::running, PhaseList{{SessionPhaseType::focus, 24}}, 1, 200, 300,
                 DateTime{5'000'000}},
      state.copyWith({.currentPhaseIndex = 2}),
      state.copyWith({.remainingSeconds = 201}),
      state.copyWith({.currentPhaseTotalSeconds = 1'500}),
      state.copyWith({.targetEndTime = DateTime{5'000'001, false}}),
      state.copyWith({.targetEndTime = DateTime{5'000'000, true}}),
      state.copyWith({.clearTargetEndTime = true}),
  };
  // Starting j at i + 1 meets each pair once and never compares a state with itself: 14 states
  // make 91 pairs.
  for (std::size_t i = 0; i < std::size(states); ++i) {
    for (std::size_t j = i + 1; j < std::size(states); ++j) {
      EXPECT_NE(states[i].toString(), states[j].toString()) << "states " << i << " and " << j;
    }
  }
}

TEST(TimerEvent, EqualityByTypeAndPayload) {
  const AppSettings defaults;
  EXPECT_EQ(TimerEvent(TimerTicked{DateTime{7}}), TimerEvent(TimerTicked{DateTime{7}}));
  EXPECT_NE(TimerEvent(TimerTicked{DateTime{7}}), TimerEvent(TimerTicked{DateTime{7, true}}));
  EXPECT_EQ(TimerEvent(TimerPaused{}), TimerEvent(TimerPaused{}));
  // Neither event carries data, so only the kind can tell them apart.
  EXPECT_NE(TimerEvent(TimerPaused{}), TimerEvent(TimerResumed{}));
  EXPECT_NE(TimerEvent(TimerResumed{}), TimerEvent(TimerStopped{}));
  EXPECT_EQ(TimerEvent(TimerStarted{60, defaults}), TimerEvent(TimerStarted{60, AppSettings()}));
  EXPECT_NE(TimerEvent(TimerStarted{60, defaults}), TimerEvent(TimerStarted{61, defaults}));
  // Same minutes, one setting changed: the comparison has to reach into the nested settings.
  EXPECT_NE(TimerEvent(TimerStarted{60, defaults}),
            TimerEvent(TimerStarted{60, defaults.copyWith({.breakDurationMinutes = 0})}));
  EXPECT_NE(TimerEvent(TimerStarted{60, defaults}),
            TimerEvent(TimerStarted{60, defaults.copyWith({.notificationsEnabled = false})}));
}

}  // namespace
}  // namespace kestrow
