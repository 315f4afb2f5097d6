/*
 * Runs ten finished phases, laid end to end on one day, through a PhaseRecorder and compares the
 * history's records with ones built by hand. One loop makes both the event and the record expected
 * from it, so the table feeds the two. The recorder gets its history before the first event, and
 * the event queue is drained before the list is looked at. The expected offsets rely on
 * seeded_history.h, which sets the process's zone to Europe/Berlin.
 */
#include "features/history/domain/usecases/phase_recorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "features/history/seeded_history.h"
#include "platform/state/event_queue.h"
#include "support/listed_history.h"

namespace kestrow {
namespace {

constexpr std::int64_t second = 1'000'000;

// Each way a phase can end, as the timer tells it, kept with all it says: how it ended, whether it
// was a long break, what the person extended it by (the seconds it ran then exceed its plan) and
// how long they were away (a focus phase paused meanwhile, so it ends that much later).
TEST(PhaseRecorder, KeepsHowEachPhaseEndedWithItsLongBreakAndExtension) {
  struct Case {
    const char* name;
    SessionPhaseType type;
    std::int64_t planned;
    std::int64_t run;
    PhaseOutcome outcome;
    bool longBreak;
    std::int64_t added;
    std::int64_t away = 0;
  };
  using enum PhaseOutcome;
  constexpr auto focus = SessionPhaseType::focus;
  constexpr auto breakTime = SessionPhaseType::breakTime;
  // In the fourth case the two extensions stretch the plan to 1500 + 360 = 1860 s and the stop
  // comes at 1700 s, so the extension is kept whole even when it was not used up.
  const Case cases[] = {
      {"a focus phase that ran out", focus, 1500, 1500, completed, false, 0},
      {"a focus phase skipped after 10 min", focus, 1500, 600, skipped, false, 0},
      {"a focus phase extended by 5 min", focus, 1500, 1800, completed, false, 300},
      {"extended twice, then stopped", focus, 1500, 1700, stopped, false, 360},
      {"a break skipped at once", breakTime, 300, 0, skipped, false, 0},
      {"a long break that ran out", breakTime, 900, 900, completed, true, 0},
      {"a long break extended, then skipped", breakTime, 900, 1000, skipped, true, 120},
      {"a long break that ran out while Kestrow was closed", breakTime, 900, 900, restored, true, 0},
      {"a focus phase paused 12 min while the person was away", focus, 1500, 1500, completed, false, 0, 720},
      {"a break that ran on while they were away", breakTime, 300, 300, completed, false, 0, 200},
  };
  auto history = std::make_shared<testing::ListedHistory>();
  // A problem the recorder reports fails the test, even if the records turn out right.
  PhaseRecorder recorder([](const std::string& problem) { ADD_FAILURE() << problem; });
  recorder.setHistory(history);
  std::vector<PhaseRecord> expected;
  std::int64_t at = 1'774'944'000;  // 2026-03-31 08:00 UTC, 10:00 in Berlin (+02:00)
  for (std::size_t index = 0; index < std::size(cases); ++index) {
    const Case& c = cases[index];
    // Time away moves the end of a focus phase but not of a break: the paused focus phase ends
    // 1500 + 720 = 2220 s after its start, the last break 300 s after, though its 200 s away are
    // still reported.
    const PhaseEnded ended{.sessionId = "s",
                           .index = static_cast<std::int64_t>(index),
                           .type = c.type,
                           .plannedSeconds = c.planned,
                           .outcome = c.outcome,
                           .startedAt = platform::DateTime{at * second, false},
                           .endedAt = platform::DateTime{(at + c.run + (c.type == focus ? c.away : 0)) * second, false},
                           .secondsRun = c.run,
                           .longBreak = c.longBreak,
                           .secondsAdded = c.added,
                           .secondsAway = c.away};
    recorder.take(ended);
    // Both offsets can be a fixed 7200 because the phases together last 10,920 s, just over three
    // hours, and stay within the same summer-time day.
    expected.push_back(PhaseRecord{.sessionId = "s",
                                   .type = c.type,
                                   .plannedSeconds = c.planned,
                                   .start = ended.startedAt,
                                   .startOffsetSeconds = 7200,
                                   .end = ended.endedAt,
                                   .endOffsetSeconds = 7200,
                                   .secondsRun = c.run,
                                   .outcome = c.outcome,
                                   .longBreak = c.longBreak,
                                   .secondsAdded = c.added,
                                   .secondsAway = c.away});
    at = ended.endedAt.microsecondsSinceEpoch / second;
  }
  platform::EventQueue::drain();
  // A wrong count stops the test here, before the loop indexes the history's list.
  ASSERT_EQ(history->phases.size(), expected.size());
  for (std::size_t index = 0; index < expected.size(); ++index) {
    EXPECT_EQ(history->phases[index], expected[index]) << cases[index].name << ": " << toString(history->phases[index]);
  }
}

}  // namespace
}  // namespace kestrow
