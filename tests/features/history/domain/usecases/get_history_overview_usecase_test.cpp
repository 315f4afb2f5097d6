/*
 * Runs the history overview over listed phases and checks what it gives for a date: the figures of
 * today and the week, the last days, the streak and the day's sessions. A test fills a
 * ListedHistory with phases, or with a failure, before the use case is called, and reads the
 * figures only once ok() has held. The seeded, late-day and fixed-record data come with their
 * expectations from shared helpers, so those tests just load the phases and hand the history over.
 */
#include "features/history/domain/usecases/get_history_overview_usecase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "features/history/domain/usecases/local_calendar.h"
#include "features/history/seeded_history.h"
#include "support/listed_history.h"

namespace kestrow {
namespace {

using testing::ListedHistory;

TEST(GetHistoryOverviewUseCase, ShowsTheSeededHistoryDayByDay) {
  ListedHistory history;
  // The names that come with the seeded phases are dropped; the phases go in in the order given.
  for (const auto& [name, phase] : testing::seededPhases()) history.phases.push_back(phase);
  testing::expectSeededOverviews(history);
}

TEST(GetHistoryOverviewUseCase, CountsTheDayFromWhenItStarts) {
  ListedHistory history;
  history.phases = testing::lateDayPhases();
  testing::expectLateDayOverview(history);
}

TEST(GetHistoryOverviewUseCase, SumsStopAtTheLargestValueInsteadOfWrapping) {
  ListedHistory history;
  auto huge = testing::phaseAt("2026-03-31T08:00", testing::focus, std::numeric_limits<std::int64_t>::max(),
                               PhaseOutcome::completed);
  // With the end put back on the start, the record holds the huge run without an end that far
  // away.
  huge.end = huge.start;
  history.phases = {huge, huge};
  const auto overview = GetHistoryOverviewUseCase(history)(QDate(2026, 3, 31));
  ASSERT_TRUE(overview.ok());
  // Two runs of the largest value still add up to that value, and both count as completed. The
  // minutes come from the capped total, 9'223'372'036'854'775'807 / 60 = 153'722'867'280'912'930;
  // adding up each phase's minutes would give twice that.
  EXPECT_EQ(overview.value().today, (FocusFigures{std::numeric_limits<std::int64_t>::max(), 2,
                                                  std::numeric_limits<std::int64_t>::max() / 60}));
  EXPECT_EQ(overview.value().lastDays.back().minutes, std::numeric_limits<std::int64_t>::max() / 60);
}

// Focus is every second a focus phase ran: a skipped one counts what it ran, as a stopped one
// does, and an extended one all it ran, past its plan; neither a skipped phase nor any break
// counts as a completed one, and no break, long or not, is focus. A session counts its long
// breaks among its breaks, its skipped focus phases and breaks, and what its phases were
// extended by.
TEST(GetHistoryOverviewUseCase, CountsSkippedExtendedAndLongBreakPhasesByWhatTheyRan) {
  using enum PhaseOutcome;
  struct Phase {
    SessionPhaseType type;
    std::int64_t run;
    PhaseOutcome outcome;
    bool longBreak = false;
    std::int64_t added = 0;
  };
  // Members of the session that a case leaves out keep their defaults, and the overview is
  // expected to give those too.
  struct Case {
    const char* name;
    std::vector<Phase> phases;
    FocusFigures today;
    SessionOfDay session;
  };
  constexpr auto focus = testing::focus;
  constexpr auto breakTime = testing::breakTime;
  const Case cases[] = {
      {"a focus phase skipped after 10 min", {{focus, 600, skipped}}, {600, 0, 10}, {.focusPhases = 1, .focusSeconds = 600, .focusMinutes = 10, .skippedFocusPhases = 1}},
      {"as a stopped one counts", {{focus, 600, stopped}}, {600, 0, 10}, {.focusPhases = 1, .focusSeconds = 600, .focusMinutes = 10}},
      {"a focus phase extended by 5 min",
       {{focus, 1800, completed, false, 300}},
       {1800, 1, 30},
       {.focusPhases = 1, .focusSeconds = 1800, .focusMinutes = 30, .secondsAdded = 300}},
      {"a skipped break and an extended long break",
       {{focus, 1500, completed}, {breakTime, 60, skipped}, {focus, 1500, completed}, {breakTime, 1020, completed, true, 120}},
       {3000, 2, 50},
       {.last = 3, .focusPhases = 2, .breaks = 2, .focusSeconds = 3000, .focusMinutes = 50, .longBreaks = 1, .skippedBreaks = 1, .secondsAdded = 120}},
      {"a long break skipped", {{breakTime, 30, skipped, true}}, {0, 0, 0}, {.breaks = 1, .longBreaks = 1, .skippedBreaks = 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ListedHistory history;
    QDateTime at(QDate(2026, 3, 31), QTime(8, 0), QTimeZone::systemTimeZone());
    // Phases are laid end to end from 08:00 local time, each beginning when the one before has run
    // out: those of the four-phase case start at 08:00, 08:25, 08:26 and 08:51.
    for (const Phase& p : c.phases) {
      // The first 16 characters, such as 2026-03-31T08:25, leave out the seconds and any offset,
      // so a phase followed by another must run whole minutes, or the next would start too early.
      // The temporary bytes behind the pointer last until the end of this statement.
      auto phase = testing::phaseAt(at.toString(Qt::ISODate).left(16).toLatin1().constData(), p.type, p.run, p.outcome);
      phase.longBreak = p.longBreak;
      phase.secondsAdded = p.added;
      history.phases.push_back(phase);
      at = at.addSecs(p.run);
    }
    const auto overview = GetHistoryOverviewUseCase(history)(QDate(2026, 3, 31));
    ASSERT_TRUE(overview.ok());
    EXPECT_EQ(overview.value().today, c.today);
    // No phase lies on another day, so the week and the last of the listed days show the same as
    // today.
    EXPECT_EQ(overview.value().week, c.today);
    EXPECT_EQ(overview.value().lastDays.back().minutes, c.today.minutes);
    // One completed focus phase is enough for a streak of one day; the skipped, stopped and
    // break-only cases give 0.
    EXPECT_EQ(overview.value().streakDays, c.today.completedPhases > 0 ? 1 : 0);
    // phaseAt is given no session id above, and the phases must still form a single session.
    ASSERT_EQ(overview.value().todaysSessions.size(), 1u);
    EXPECT_EQ(overview.value().todaysSessions.front(), c.session);
  }
}

TEST(GetHistoryOverviewUseCase, CountsOnlyWhatThePersonLeftInTheRecord) {
  for (const auto& c : testing::fixedRecordCases()) {
    SCOPED_TRACE(c.name);
    ListedHistory history;
    history.phases = c.phases;
    testing::expectFixedRecordOverview(history, c);
  }
}

// A session's line says what was fixed in it: its focus as it counts, the phases left out, and
// the time away over all its phases (a break's included), which never changes what counts.
TEST(GetHistoryOverviewUseCase, TellsEachSessionsTimeAwayAndPhasesLeftOut) {
  ListedHistory history;
  auto first = testing::phaseAt("2026-03-31T09:00", testing::focus, 1500, PhaseOutcome::completed, "s");
  first.secondsAway = 720;
  first.secondsTrimmed = 300;
  auto pause = testing::phaseAt("2026-03-31T09:37", testing::breakTime, 300, PhaseOutcome::completed, "s");
  pause.secondsAway = 300;
  auto second = testing::phaseAt("2026-03-31T09:42", testing::focus, 1500, PhaseOutcome::completed, "s");
  second.leftOut = true;
  history.phases = {first, pause, second};
  const auto overview = GetHistoryOverviewUseCase(history)(QDate(2026, 3, 31));
  ASSERT_TRUE(overview.ok());
  ASSERT_EQ(overview.value().todaysSessions.size(), 1u);
  // Focus is 1500 - 300 = 1200 s, or 20 min: the phase left out adds no seconds but is still one
  // of the two focus phases. The time away is 720 + 300 = 1020 s, and last is the index of the
  // final phase, not a count.
  EXPECT_EQ(overview.value().todaysSessions.front(),
            (SessionOfDay{.first = 0, .last = 2, .focusPhases = 2, .breaks = 1, .focusSeconds = 1200,
                          .focusMinutes = 20, .secondsAway = 1020, .leftOutPhases = 1}));
  EXPECT_EQ(overview.value().todaysPhases, history.phases) << "kept, marked, and shown";
}

TEST(GetHistoryOverviewUseCase, PassesOnTheStoresProblem) {
  ListedHistory history;
  history.failure = HistoryProblem{HistoryProblem::Kind::corrupt, "damaged"};
  const auto overview = GetHistoryOverviewUseCase(history)(QDate(2026, 3, 31));
  ASSERT_FALSE(overview.ok());
  EXPECT_EQ(overview.problem(), *history.failure);
  // The store still fails here, and a null date must not turn that into a result.
  EXPECT_FALSE(GetHistoryOverviewUseCase(history)(QDate()).ok());
}

}  // namespace
}  // namespace kestrow
