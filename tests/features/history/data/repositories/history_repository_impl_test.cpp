#include "features/history/data/repositories/history_repository_impl.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <limits>

#include "features/history/seeded_history.h"

namespace kestrow {
namespace {

// A fatal failure while seeding skips the test body, so no test runs on a half-filled history.
class HistoryRepositoryImplTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(_dir.isValid());
    for (const auto& [name, phase] : testing::seededPhases())
      ASSERT_EQ(_history->record(phase), std::nullopt) << name;
  }

  // The order of these three members matters: the path is built from the folder and the repository
  // from the path. Destruction runs the other way, so the repository is gone before the folder is
  // deleted.
  QTemporaryDir _dir;
  QString _path = _dir.filePath("history.sqlite");
  std::unique_ptr<HistoryRepositoryImpl> _history = std::make_unique<HistoryRepositoryImpl>(_path);
};

TEST_F(HistoryRepositoryImplTest, ShowsTheSeededHistoryDayByDay) {
  testing::expectSeededOverviews(*_history);
}

TEST_F(HistoryRepositoryImplTest, CountsTheDayFromWhenItStarts) {
  ASSERT_EQ(_history->clear(), std::nullopt);
  for (const auto& phase : testing::lateDayPhases()) ASSERT_EQ(_history->record(phase), std::nullopt);
  testing::expectLateDayOverview(*_history);
}

// Each case's phases kept as the timer recorded them, then fixed through the history as the page
// fixes them: the totals, the chart and the streak (read from the file's own index) count what is
// left, as the list's contract does.
TEST_F(HistoryRepositoryImplTest, CountsOnlyWhatThePersonLeftInTheRecord) {
  for (const auto& c : testing::fixedRecordCases()) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(_history->clear(), std::nullopt);
    for (PhaseRecord phase : c.phases) {
      phase.leftOut = false;
      phase.secondsTrimmed = 0;
      ASSERT_EQ(_history->record(phase), std::nullopt);
    }
    for (const auto& phase : c.phases) {
      if (phase.leftOut) {
        EXPECT_EQ(_history->setLeftOut({phase.sessionId, phase.start}, true), std::nullopt);
      }
      if (phase.secondsTrimmed != 0) {
        EXPECT_EQ(_history->trimFocus(phase.sessionId, phase.start, phase.secondsRun - phase.secondsTrimmed),
                  std::nullopt);
      }
    }
    testing::expectFixedRecordOverview(*_history, c);
    const auto kept = _history->phasesSince(std::nullopt);
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(kept.value(), c.phases) << "every phase kept, marked as fixed";
  }
}

TEST_F(HistoryRepositoryImplTest, ExportsFromADayOnOldestFirstAsRecorded) {
  std::vector<PhaseRecord> oldestFirst;
  for (const auto& [name, phase] : testing::seededPhases()) oldestFirst.push_back(phase);
  // The map yields phases by name, with "fri27" first, so they were recorded out of time order. No
  // two seeded phases share a start, which leaves one possible sorted result.
  std::sort(oldestFirst.begin(), oldestFirst.end(), [](const auto& a, const auto& b) {
    return a.start.microsecondsSinceEpoch < b.start.microsecondsSinceEpoch;
  });
  const auto all = _history->phasesSince(std::nullopt);
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(all.value(), oldestFirst);

  // From the 23-hour day on: its 00:30 phase (23:30 UTC the day before) is part of it.
  const auto fromSunday = _history->phasesSince(QDate(2026, 3, 29));
  ASSERT_TRUE(fromSunday.ok());
  ASSERT_FALSE(fromSunday.value().empty());
  EXPECT_EQ(fromSunday.value().front(), testing::seededPhases().at("sun29 early stopped"));
  // Of the 17 seeded phases, five start before 29 March. "sat28 late" is one of them: it ends on
  // the 29th, but its start decides, leaving 12.
  EXPECT_EQ(fromSunday.value().size(), 12u);
  EXPECT_TRUE(_history->phasesSince(QDate(2027, 1, 1)).value().empty());
}

// The extremes a record can carry come back as they went in.
TEST_F(HistoryRepositoryImplTest, KeepsExtremeValuesAndRefusesNonsense) {
  ASSERT_EQ(_history->clear(), std::nullopt);
  // The id holds a two-byte UTF-8 letter and a quote that would end an SQL literal if the text
  // were pasted into a statement.
  PhaseRecord extreme = testing::phaseAt("2026-03-31T08:00", testing::focus, 0, PhaseOutcome::replaced,
                                         "caf\xC3\xA9 '; DROP TABLE phases; --");
  extreme.plannedSeconds = std::numeric_limits<std::int64_t>::max();
  extreme.secondsRun = std::numeric_limits<std::int64_t>::max();
  extreme.start = platform::DateTime{-platform::DateTime::maxMicroseconds, false};
  extreme.startOffsetSeconds = -maxUtcOffsetSeconds;
  extreme.end = platform::DateTime{platform::DateTime::maxMicroseconds, false};
  extreme.endOffsetSeconds = maxUtcOffsetSeconds;
  ASSERT_EQ(_history->record(extreme), std::nullopt);

  PhaseRecord nonsense = extreme;
  nonsense.secondsRun = -1;
  const auto refused = _history->record(nonsense);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->kind, HistoryProblem::Kind::invalidRecord);

  const auto all = _history->phasesSince(std::nullopt);
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(all.value(), std::vector<PhaseRecord>{extreme});
}

// The same phase recorded again (a restart after a crash records it a second time) is kept once,
// as first recorded; another phase of the same session is another row.
TEST_F(HistoryRepositoryImplTest, KeepsAPhaseRecordedTwiceOnce) {
  ASSERT_EQ(_history->clear(), std::nullopt);
  const PhaseRecord first = testing::phaseAt("2026-03-31T08:00", testing::focus, 1500, PhaseOutcome::completed, "s");
  PhaseRecord again = first;
  again.outcome = PhaseOutcome::restored;
  PhaseRecord next = first;
  // With the same session and a different start, this is a separate phase, although its other
  // fields equal those of the first.
  next.start = first.end;
  ASSERT_EQ(_history->record(first), std::nullopt);
  // A repeat is reported as success, yet its `restored` outcome must not replace the `completed`
  // one already kept.
  ASSERT_EQ(_history->record(again), std::nullopt);
  ASSERT_EQ(_history->record(next), std::nullopt);
  EXPECT_EQ(_history->phasesSince(std::nullopt).value(), (std::vector<PhaseRecord>{first, next}));
}

// A skipped phase, an extended one (to the largest extension a record can carry) and a long
// break come back as they went in; a long focus phase is refused before it reaches the file.
TEST_F(HistoryRepositoryImplTest, KeepsSkippedExtendedAndLongBreakPhases) {
  ASSERT_EQ(_history->clear(), std::nullopt);
  PhaseRecord skipped = testing::phaseAt("2026-03-31T08:00", testing::focus, 420, PhaseOutcome::skipped);
  PhaseRecord extended = testing::phaseAt("2026-03-31T08:07", testing::focus, 1800, PhaseOutcome::completed);
  extended.secondsAdded = std::numeric_limits<std::int64_t>::max();
  PhaseRecord longBreak = testing::phaseAt("2026-03-31T08:37", testing::breakTime, 900, PhaseOutcome::restored);
  longBreak.longBreak = true;
  longBreak.secondsAdded = 120;
  for (const auto& phase : {skipped, extended, longBreak}) ASSERT_EQ(_history->record(phase), std::nullopt);
  PhaseRecord longFocus = skipped;
  longFocus.start = longFocus.start.add(std::chrono::hours(5));
  longFocus.longBreak = true;
  const auto refused = _history->record(longFocus);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->kind, HistoryProblem::Kind::invalidRecord) << refused->message;
  _history = std::make_unique<HistoryRepositoryImpl>(_path);
  EXPECT_EQ(_history->phasesSince(std::nullopt).value(), (std::vector<PhaseRecord>{skipped, extended, longBreak}));
  // Only a focus phase that ran out makes a day of the streak, never a skipped one.
  EXPECT_EQ(_history->completedFocusDaysEndingOn(QDate(2026, 3, 31)).value(), 1);
  ASSERT_EQ(_history->clear(), std::nullopt);
  ASSERT_EQ(_history->record(skipped), std::nullopt);
  EXPECT_EQ(_history->completedFocusDaysEndingOn(QDate(2026, 3, 31)).value(), 0);
}

TEST_F(HistoryRepositoryImplTest, ClearDeletesEveryPhaseForGood) {
  ASSERT_EQ(_history->clear(), std::nullopt);
  EXPECT_TRUE(_history->phasesSince(std::nullopt).value().empty());
  // Opening the file anew shows that the deletion reached the disk and not just the first
  // repository's view of it.
  _history = std::make_unique<HistoryRepositoryImpl>(_path);
  EXPECT_TRUE(_history->phasesSince(std::nullopt).value().empty());
  EXPECT_EQ(_history->completedFocusDaysEndingOn(QDate(2026, 3, 31)).value(), 0);
  EXPECT_TRUE(QFileInfo::exists(_path));
}

}  // namespace
}  // namespace kestrow
