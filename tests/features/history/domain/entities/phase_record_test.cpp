/*
 * Checks which phase records whyInvalid keeps or refuses, and which phases count toward the
 * streak. Each check begins with the record from valid() and changes only the fields it is about,
 * so a refusal can be traced to that change. The outcome names are checked as well, written out
 * and read back.
 */
#include "features/history/domain/entities/phase_record.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>

namespace kestrow {
namespace {

// A focus phase planned and run for 1500 s: its two instants are in microseconds and lie
// 1'500'000'000 apart. Both offsets are one hour, and the fields not listed keep their defaults.
// whyInvalid must accept it as it stands, or the refusals below would prove nothing.
PhaseRecord valid() {
  return PhaseRecord{"id",
                     SessionPhaseType::focus,
                     1500,
                     platform::DateTime{1'772'442'000'000'000, false},
                     3600,
                     platform::DateTime{1'772'443'500'000'000, false},
                     3600,
                     1500,
                     PhaseOutcome::completed};
}

TEST(PhaseRecord, KeepsOnlyPhasesThatMakeSense) {
  struct Case {
    const char* name;
    std::function<void(PhaseRecord&)> change;
    std::optional<const char*> refusal;  // part of the reason; nullopt: kept
  };
  const Case cases[] = {
      {"as the timer gives it", [](PhaseRecord&) {}, std::nullopt},
      {"a break", [](PhaseRecord& p) { p.type = SessionPhaseType::breakTime; }, std::nullopt},
      {"ended before it began (clock set back)",
       [](PhaseRecord& p) {
         // The epoch lies long before the start, yet the record is kept: the order of the two
         // instants is no ground for refusal, and neither is a secondsRun that differs from their
         // distance.
         p.end = platform::DateTime{0, false};
       },
       std::nullopt},
      {"offsets at the edges",
       [](PhaseRecord& p) {
         // Both limits are themselves allowed; one second past the upper one is refused further
         // down.
         p.startOffsetSeconds = -maxUtcOffsetSeconds;
         p.endOffsetSeconds = maxUtcOffsetSeconds;
       },
       std::nullopt},
      {"a long break", [](PhaseRecord& p) {
         p.type = SessionPhaseType::breakTime;
         p.longBreak = true;
       },
       std::nullopt},
      {"extended, and run past its plan by that",
       [](PhaseRecord& p) {
         // 1500 planned plus 300 added gives the 1800 run.
         p.secondsAdded = 300;
         p.secondsRun = 1800;
       },
       std::nullopt},
      {"skipped", [](PhaseRecord& p) { p.outcome = PhaseOutcome::skipped; }, std::nullopt},
      {"a long focus phase", [](PhaseRecord& p) { p.longBreak = true; }, "Only a break"},
      {"extended by less than nothing",
       [](PhaseRecord& p) { p.secondsAdded = std::numeric_limits<std::int64_t>::min(); }, "seconds added"},
      {"no session id", [](PhaseRecord& p) { p.sessionId.clear(); }, "session"},
      {"the timer's completed state", [](PhaseRecord& p) { p.type = SessionPhaseType::completed; },
       "Only focus"},
      {"an outcome that is none", [](PhaseRecord& p) { p.outcome = static_cast<PhaseOutcome>(9); },
       "outcome <9>"},
      {"negative planned seconds", [](PhaseRecord& p) { p.plannedSeconds = -1; }, "planned"},
      {"negative seconds run",
       [](PhaseRecord& p) { p.secondsRun = std::numeric_limits<std::int64_t>::min(); }, "seconds run"},
      {"start offset beyond 18 h", [](PhaseRecord& p) { p.startOffsetSeconds = maxUtcOffsetSeconds + 1; },
       "offset"},
      {"end offset beyond 18 h",
       [](PhaseRecord& p) { p.endOffsetSeconds = std::numeric_limits<std::int32_t>::min(); }, "offset"},
  };
  for (const auto& c : cases) {
    // A fresh record for each case, so no change carries over to the next.
    PhaseRecord phase = valid();
    c.change(phase);
    const auto why = whyInvalid(phase);
    if (c.refusal) {
      // ASSERT, since the next line reads the reason; a failure here ends the whole test, later
      // cases included.
      ASSERT_TRUE(why.has_value()) << c.name;
      EXPECT_NE(why->find(*c.refusal), std::string::npos) << c.name << ": " << *why;
    } else {
      EXPECT_EQ(why, std::nullopt) << c.name;
    }
  }
}

TEST(PhaseRecord, OnlyAFocusPhaseThatRanOutCountsTowardTheStreak) {
  for (const auto type : {SessionPhaseType::focus, SessionPhaseType::breakTime}) {
    for (const auto outcome :
         {PhaseOutcome::completed, PhaseOutcome::stopped, PhaseOutcome::replaced, PhaseOutcome::restored,
          PhaseOutcome::skipped}) {
      PhaseRecord phase = valid();
      phase.type = type;
      phase.outcome = outcome;
      // Of the ten pairs just two count: focus with completed, and focus with restored.
      EXPECT_EQ(countsTowardStreak(phase),
                type == SessionPhaseType::focus &&
                    (outcome == PhaseOutcome::completed || outcome == PhaseOutcome::restored))
          << toString(phase);
      EXPECT_EQ(phaseOutcomeFromString(toString(outcome)), outcome);
    }
  }
  // Reading a name back is case-sensitive.
  EXPECT_EQ(phaseOutcomeFromString("Completed"), std::nullopt);
}

}  // namespace
}  // namespace kestrow
