#include "features/timer/domain/usecases/calculate_chunks_usecase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/error/exceptions.h"

namespace kestrow {
namespace {

constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();

SessionPhase F(std::int64_t minutes) { return {SessionPhaseType::focus, minutes}; }
SessionPhase B(std::int64_t minutes) { return {SessionPhaseType::breakTime, minutes}; }
SessionPhase L(std::int64_t minutes) { return {SessionPhaseType::breakTime, minutes, true}; }

AppSettings settings(std::int64_t focus, std::int64_t pause) {
  return AppSettings({.focusDurationMinutes = focus, .breakDurationMinutes = pause});
}

std::string describe(const std::vector<SessionPhase>& phases) {
  std::string text;
  for (const auto& phase : phases) {
    text += (phase.type == SessionPhaseType::focus ? " F"
             : phase.longBreak                     ? " L"
                                                   : " B") +
            std::to_string(phase.durationMinutes);
  }
  return text;
}

TEST(CalculateChunksUseCase, PlansTheWorkedExamplesAndEdgeCases) {
  struct Case {
    std::int64_t target, focus, pause;
    std::vector<SessionPhase> plan;
  };
  // Two rows traced: 100 with 25 and 5 has a cycle of 30, which fits 3 times and leaves 10, hence
  // the last F(10). 44 with 25 and 20 has a cycle of 45, which does not fit, so the remainder 44
  // is the single phase, longer than the focus duration.
  const Case cases[] = {
      {60, 25, 5, {F(25), B(5), F(25), B(5)}},
      {50, 25, 5, {F(25), B(5), F(20)}},
      {20, 25, 5, {F(20)}},
      {100, 25, 5, {F(25), B(5), F(25), B(5), F(25), B(5), F(10)}},
      {90, 25, 0, {F(90)}},
      {44, 25, 20, {F(44)}},
      {5, 25, 5, {F(5)}},
      {720, 120, 60, {F(120), B(60), F(120), B(60), F(120), B(60), F(120), B(60)}},
      {1, 25, 5, {F(1)}},
      {30, 25, 5, {F(25), B(5)}},
      {31, 25, 5, {F(25), B(5), F(1)}},
      // Breaks off: one phase of the whole target, whatever the focus duration.
      {1, 25, 0, {F(1)}},
      {720, 0, 0, {F(720)}},
      {int64Max, int64Min, 0, {F(int64Max)}},
      // Hand-edited stored settings.
      {12, 0, 5, {F(0), B(5), F(0), B(5), F(2)}},
      {12, 10, -15, {F(2)}},
      {10, 10, -15, {F(10)}},
      {12, -1'000, 1'001, std::vector<SessionPhase>(24, F(0))},  // filled in below
      // A cycle that overflows wraps: 2^63 - 1 + 1 is the most negative cycle, which fits no
      // whole time into the target.
      {7, int64Max, 1, {F(7)}},
      {int64Max, int64Max, 1, {F(int64Max)}},
      {int64Max, int64Min, 1, {F(int64Max)}},
      {5, -1, -1, {F(1)}},
      {int64Max, 1, -2, {F(int64Max)}},  // cycle -1: remainder 0, nothing planned, step 6
      {3, int64Max, int64Max, {F(1)}},  // cycle wraps to -2: remainder 3 mod 2
  };
  for (auto c : cases) {
    // With -1,000 and 1,001 the cycle is 1, so a target of 12 holds twelve pairs; they are built
    // here in place of the row's own list.
    if (c.focus == -1'000) {
      c.plan.clear();
      for (int i = 0; i < 12; ++i) c.plan.insert(c.plan.end(), {F(-1'000), B(1'001)});
    }
    SCOPED_TRACE("T=" + std::to_string(c.target) + " F=" + std::to_string(c.focus) +
                 " B=" + std::to_string(c.pause));
    const auto session = CalculateChunksUseCase().call(c.target, settings(c.focus, c.pause));
    EXPECT_EQ(describe(session.phases.items()), describe(c.plan));
    EXPECT_EQ(session.totalTargetMinutes, c.target);
  }
}

TEST(CalculateChunksUseCase, PlansAlternateAndAddUpToTheTarget) {
  for (std::int64_t target = 1; target <= 720; ++target) {
    for (const auto& [focus, pause] : {std::pair{25, 5}, {5, 60}, {120, 0}, {50, 10}}) {
      const auto phases = CalculateChunksUseCase().call(target, settings(focus, pause)).phases;
      std::int64_t sum = 0;
      std::int64_t breaks = 0;
      for (std::int64_t i = 0; i < phases.size(); ++i) {
        sum += phases[i].durationMinutes;
        breaks += phases[i].type == SessionPhaseType::breakTime;
        EXPECT_EQ(phases[i].type, i % 2 == 0 ? SessionPhaseType::focus : SessionPhaseType::breakTime);
      }
      // Asserted rather than expected, so a broken plan stops the sweep instead of reporting
      // target after target.
      ASSERT_EQ(sum, target);
      // Integer division counts the whole cycles: 59 with 25 and 5 gives 59 / 30 = 1 break, in the
      // plan F25 B5 F29.
      ASSERT_EQ(breaks, pause == 0 ? 0 : target / (focus + pause)) << target;
    }
  }
}

LongBreaks longBreaks(std::int64_t every, std::int64_t minutes) { return {true, every, minutes}; }

std::vector<SessionPhase> repeated(std::vector<SessionPhase> part, int times, std::vector<SessionPhase> tail = {}) {
  std::vector<SessionPhase> whole;
  for (int i = 0; i < times; ++i) whole.insert(whole.end(), part.begin(), part.end());
  whole.insert(whole.end(), tail.begin(), tail.end());
  return whole;
}

TEST(CalculateChunksUseCase, LongBreaksTakeEveryNthBreakAndTheTargetIsStillFilled) {
  struct Case {
    std::int64_t target, focus, pause;
    LongBreaks longBreaks;
    std::vector<SessionPhase> plan;
  };
  const auto group4 = std::vector<SessionPhase>{F(25), B(5), F(25), B(5), F(25), B(5), F(25), L(15)};
  const Case cases[] = {
      // Ends on the long break, as a target of whole cycles ends on a break.
      {130, 25, 5, longBreaks(4, 15), group4},
      {260, 25, 5, longBreaks(4, 15), repeated(group4, 2)},
      {290, 25, 5, longBreaks(4, 15), repeated(group4, 2, {F(25), B(5)})},
      // The cycle with the long break does not fit: the rest is one focus phase, longer than the
      // focus setting when it has to be, as a target shorter than a cycle is.
      {115, 25, 5, longBreaks(4, 15), {F(25), B(5), F(25), B(5), F(25), B(5), F(25)}},
      {129, 25, 5, longBreaks(4, 15), {F(25), B(5), F(25), B(5), F(25), B(5), F(39)}},
      // Too short to reach a long break: as without them.
      {60, 25, 5, longBreaks(4, 15), {F(25), B(5), F(25), B(5)}},
      {100, 25, 5, longBreaks(2, 20), {F(25), B(5), F(25), L(20), F(25)}},
      {720, 50, 10, longBreaks(3, 30),
       repeated({F(50), B(10), F(50), B(10), F(50), L(30)}, 3, {F(50), B(10), F(50), B(10)})},
      // A long break shorter than the short ones is still the long one.
      {720, 120, 60, longBreaks(2, 5), repeated({F(120), B(60), F(120), L(5)}, 2, {F(110)})},
      {720, 5, 5, longBreaks(10, 60),
       repeated(repeated({F(5), B(5)}, 9, {F(5), L(60)}), 4, repeated({F(5), B(5)}, 9, {F(10)}))},
      // Breaks skipped: one focus phase, long breaks or not.
      {90, 25, 0, longBreaks(2, 60), {F(90)}},
      // Out of the preference's range (a hand-edited entry): the nearest bound, every 2nd break of
      // 60 minutes here, every 10th of 5 below.
      {120, 25, 5, longBreaks(1, 1'000), {F(25), B(5), F(25), L(60), F(5)}},
      {120, 25, 5, longBreaks(int64Min, int64Max), {F(25), B(5), F(25), L(60), F(5)}},
      {310, 25, 5, longBreaks(int64Max, int64Min), repeated({F(25), B(5)}, 9, {F(25), L(5), F(10)})},
      // Hand-edited settings: zero-minute focus phases are kept as they are without long breaks.
      {12, 0, 5, longBreaks(2, 15), {F(0), B(5), F(7)}},
      {35, 0, 5, longBreaks(2, 15), {F(0), B(5), F(0), L(15), F(0), B(5), F(10)}},
      // Cycles of no time or less, short or long, plan as without long breaks.
      {7, int64Max, 1, longBreaks(2, 15), {F(7)}},
      {25, -10, 20, longBreaks(2, 5), {F(-10), B(20), F(-10), B(20), F(5)}},
      {int64Max, int64Max - 10, 1, longBreaks(2, 15), {F(int64Max - 10), B(1), F(9)}},
      // A group of cycles longer than any 64-bit value fits no whole group into the target.
      {int64Max, std::int64_t{1} << 62, 1, longBreaks(10, 5),
       {F(std::int64_t{1} << 62), B(1), F((std::int64_t{1} << 62) - 2)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("T=" + std::to_string(c.target) + " F=" + std::to_string(c.focus) + " B=" +
                 std::to_string(c.pause) + " every " + std::to_string(c.longBreaks.every) + " of " +
                 std::to_string(c.longBreaks.minutes));
    const auto session = CalculateChunksUseCase().call(c.target, settings(c.focus, c.pause), c.longBreaks);
    EXPECT_EQ(describe(session.phases.items()), describe(c.plan));
    EXPECT_EQ(session.phases.items(), c.plan);
    EXPECT_EQ(session.totalTargetMinutes, c.target);
  }
}

// The plan walked one cycle at a time, as a person would fill the target: each cycle while it
// fits, every N-th with the long break, the rest one focus phase.
std::vector<SessionPhase> walked(std::int64_t target, std::int64_t focus, std::int64_t pause, LongBreaks longBreaks) {
  std::vector<SessionPhase> plan;
  std::int64_t left = target;
  for (std::int64_t cycle = 1;; ++cycle) {
    const bool isLong = cycle % longBreaks.every == 0;
    const std::int64_t breakMinutes = isLong ? longBreaks.minutes : pause;
    if (focus + breakMinutes > left) break;
    plan.push_back(F(focus));
    plan.push_back(isLong ? L(breakMinutes) : B(breakMinutes));
    left -= focus + breakMinutes;
  }
  if (left > 0) plan.push_back(F(left));
  return plan;
}

TEST(CalculateChunksUseCase, PlansWithLongBreaksFillTheTargetCycleByCycle) {
  for (std::int64_t target = 1; target <= 720; ++target) {
    for (const auto& [focus, pause] : {std::pair{25, 5}, {5, 60}, {50, 10}, {120, 1}, {0, 5}}) {
      for (const auto& [every, minutes] : {std::pair{2, 5}, {4, 15}, {3, 60}, {10, 30}}) {
        const LongBreaks longs = longBreaks(every, minutes);
        const auto phases = CalculateChunksUseCase().call(target, settings(focus, pause), longs).phases;
        std::int64_t sum = 0;
        for (const auto& phase : phases) sum += phase.durationMinutes;
        ASSERT_EQ(sum, target) << target << " " << focus << "/" << pause << " every " << every;
        ASSERT_EQ(describe(phases.items()), describe(walked(target, focus, pause, longs)))
            << target << " " << focus << "/" << pause << " every " << every << " of " << minutes;
      }
    }
  }
}

TEST(CalculateChunksUseCase, LongBreaksOffPlanAsWithoutThem) {
  // Whatever the other values say, and with breaks skipped even when on.
  for (std::int64_t target = 1; target <= 720; target += 7) {
    for (const auto& [focus, pause] : {std::pair{25, 5}, {120, 60}, {5, 0}, {0, 5}}) {
      const auto today = CalculateChunksUseCase().call(target, settings(focus, pause)).phases;
      const LongBreaks off{false, 2, 60};
      EXPECT_EQ(CalculateChunksUseCase().call(target, settings(focus, pause), off).phases, today);
      if (pause == 0) {
        EXPECT_EQ(CalculateChunksUseCase().call(target, settings(focus, pause), longBreaks(2, 60)).phases, today);
      }
    }
  }
}

TEST(CalculateChunksUseCase, AbsurdPlansWithLongBreaksAreRefusedToo) {
  // Groups of 9 one-minute cycles and one of 5 minutes: 14 minutes hold ten cycles.
  EXPECT_THROW(CalculateChunksUseCase().call(int64Max, settings(0, 1), longBreaks(10, 5)), SessionTooLongError);
  // 700,000 minutes hold 500,000 cycles, one more than a plan may; a minute less, 49,999 groups
  // and 9 short cycles with 4 minutes to spare, still plans.
  EXPECT_THROW(CalculateChunksUseCase().call(700'000, settings(0, 1), longBreaks(10, 5)), SessionTooLongError);
  const auto phases = CalculateChunksUseCase().call(699'999, settings(0, 1), longBreaks(10, 5)).phases;
  EXPECT_EQ(phases.size(), CalculateChunksUseCase::maxPhases - 1);
  EXPECT_EQ(std::ranges::count_if(phases, [](const SessionPhase& p) { return p.longBreak; }), 49'999);
  EXPECT_EQ(phases.items().back(), F(4));
  // A zero short cycle is a division by zero, long breaks or not.
  EXPECT_THROW(CalculateChunksUseCase().call(60, settings(5, -5), longBreaks(2, 15)), IntegerDivisionByZeroError);
}

TEST(CalculateChunksUseCase, RefusesTargetsBelowOne) {
  for (const std::int64_t target : {std::int64_t{0}, std::int64_t{-5}, int64Min}) {
    SCOPED_TRACE(target);
    // Caught by hand because the error's fields are checked too; an exception of another type
    // leaves the block and fails the test.
    try {
      CalculateChunksUseCase().call(target, AppSettings());
      FAIL() << "no error";
    } catch (const ArgumentError& error) {
      EXPECT_EQ(error.invalidValue(), target);
      EXPECT_EQ(error.name(), "totalTargetMinutes");
      EXPECT_EQ(error.message(), "Total target minutes must be greater than zero.");
      EXPECT_EQ(std::string(error.what()),
                "Invalid argument (totalTargetMinutes): Total target minutes must be greater than zero.: " +
                    std::to_string(target));
    }
  }
}

TEST(CalculateChunksUseCase, AZeroCycleIsADivisionByZero) {
  using Pair = std::pair<std::int64_t, std::int64_t>;
  // Each pair sums to zero, the last by wrapping: -2^63 twice is -2^64, which is 0 in 64 bits.
  for (const auto& [focus, pause] : {Pair{5, -5}, Pair{-60, 60}, Pair{int64Min, int64Min}}) {
    SCOPED_TRACE(std::to_string(focus) + "/" + std::to_string(pause));
    EXPECT_THROW(CalculateChunksUseCase().call(60, settings(focus, pause)), IntegerDivisionByZeroError);
  }
}

TEST(CalculateChunksUseCase, AbsurdPlansAreRefusedInsteadOfExhaustingMemory) {
  EXPECT_THROW(CalculateChunksUseCase().call(int64Max, settings(1, 1)), SessionTooLongError);
  // A cycle of 1 would give a million pairs, so two million phases.
  EXPECT_THROW(CalculateChunksUseCase().call(1'000'000, settings(0, 1)), SessionTooLongError);
  // Just below the limit still plans.
  const auto phases = CalculateChunksUseCase().call(499'999, settings(0, 1)).phases;
  // 499,999 cycles of one minute make two phases each and leave no remainder.
  EXPECT_EQ(phases.size(), 999'998);
}

}  // namespace
}  // namespace kestrow
