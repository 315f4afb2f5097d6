/*
 * Pins down how a target is cut into alternating focus and break phases. Unless breaks are off,
 * the cycle is focus plus break: each whole cycle in the target gives one of both, a remainder
 * becomes a last focus phase, and a plan that would be empty becomes one focus phase of the whole
 * target. A table covers worked and extreme inputs, a sweep checks the sums over a range of
 * targets, and the last tests cover inputs that are refused.
 */
#include "features/timer/domain/usecases/calculate_chunks_usecase.h"

#include <gtest/gtest.h>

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

AppSettings settings(std::int64_t focus, std::int64_t pause) {
  return AppSettings({.focusDurationMinutes = focus, .breakDurationMinutes = pause});
}

// Plans are compared as text, so a failure prints something like "F25 B5 F20" rather than raw
// structs.
std::string describe(const std::vector<SessionPhase>& phases) {
  std::string text;
  for (const auto& phase : phases) {
    text += (phase.type == SessionPhaseType::focus ? " F" : " B") + std::to_string(phase.durationMinutes);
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
