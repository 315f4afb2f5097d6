#pragma once

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "features/history/domain/entities/phase_record.h"
#include "features/history/domain/repositories/history_repository.h"
#include "features/history/domain/usecases/get_history_overview_usecase.h"

// A small history across days in Europe/Berlin, shared by the overview's tests on the domain and
// on the SQLite file, so that both answer the same questions the same way. The test process runs
// with TZ=Europe/Berlin (set before main by `inBerlin`), as the recorder would see the zone.
namespace kestrow::testing {

inline const bool inBerlin = [] {
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  return true;
}();

// A phase starting at `local` ("2026-03-29T00:30", in the machine's zone) and running `runSeconds`
// without pauses; the offsets are the zone's at its start and at its end.
inline PhaseRecord phaseAt(const char* local, SessionPhaseType type, std::int64_t runSeconds,
                           PhaseOutcome outcome, const char* session = "s") {
  const QTimeZone zone = QTimeZone::systemTimeZone();
  const QDateTime parsed = QDateTime::fromString(QString::fromLatin1(local), Qt::ISODate);
  const QDateTime startInZone(parsed.date(), parsed.time(), zone);
  const QDateTime end = startInZone.addSecs(runSeconds);
  return PhaseRecord{
      .sessionId = session,
      .type = type,
      .plannedSeconds = type == SessionPhaseType::focus ? 1500 : 300,
      .start = platform::DateTime{startInZone.toMSecsSinceEpoch() * 1000, false},
      .startOffsetSeconds = startInZone.offsetFromUtc(),
      .end = platform::DateTime{end.toMSecsSinceEpoch() * 1000, false},
      .endOffsetSeconds = end.offsetFromUtc(),
      .secondsRun = runSeconds,
      .outcome = outcome,
  };
}

// `phase` moved by `hours` with its offsets kept: for the hour that 2026-10-25 shows twice, which a
// local time alone cannot name.
inline PhaseRecord shifted(PhaseRecord phase, int hours) {
  phase.start = phase.start.add(std::chrono::hours(hours));
  phase.end = phase.end.add(std::chrono::hours(hours));
  return phase;
}

constexpr auto focus = SessionPhaseType::focus;
constexpr auto breakTime = SessionPhaseType::breakTime;

// Keyed by a name the expectations use.
inline std::map<std::string, PhaseRecord> seededPhases() {
  using enum PhaseOutcome;
  return {
      {"mon23 stopped", phaseAt("2026-03-23T09:00", focus, 300, stopped)},
      {"tue24", phaseAt("2026-03-24T09:00", focus, 1500, completed)},
      // Wednesday 25 has nothing: the streak before it is over.
      {"thu26", phaseAt("2026-03-26T09:00", focus, 1500, completed)},
      {"fri27", phaseAt("2026-03-27T09:00", focus, 1500, completed)},
      // Runs past midnight into the 29th, and counts whole on the 28th.
      {"sat28 late", phaseAt("2026-03-28T23:50", focus, 1500, completed)},
      // Sunday 29 lasts 23 hours: 00:30 is still +01:00 (23:30 UTC on the 28th), 03:10 is +02:00.
      {"sun29 early stopped", phaseAt("2026-03-29T00:30", focus, 600, stopped)},
      {"sun29 break", phaseAt("2026-03-29T03:10", breakTime, 300, completed)},
      {"sun29 late", phaseAt("2026-03-29T23:30", focus, 1500, completed)},
      // 00:30 on Monday is 22:30 UTC on Sunday.
      {"mon30 replaced", phaseAt("2026-03-30T00:30", focus, 1200, replaced)},
      {"mon30", phaseAt("2026-03-30T10:00", focus, 1500, completed)},
      {"tue31 first", phaseAt("2026-03-31T08:00", focus, 1500, completed)},
      {"tue31 break", phaseAt("2026-03-31T08:25", breakTime, 300, completed)},
      {"tue31 restored", phaseAt("2026-03-31T08:30", focus, 900, restored)},
      // Sunday 25 October lasts 25 hours; 23:30 that night is +01:00 (22:30 UTC).
      {"sat24oct late", phaseAt("2026-10-24T23:30", focus, 1500, completed)},
      // 02:30 +02:00 (00:30 UTC), then 02:30 +01:00 (01:30 UTC).
      {"sun25oct first 02:30", shifted(phaseAt("2026-10-25T01:30", focus, 1500, completed), 1)},
      {"sun25oct second 02:30", shifted(phaseAt("2026-10-25T03:30", focus, 1200, stopped), -1)},
      {"sun25oct late", phaseAt("2026-10-25T23:30", focus, 600, completed)},
  };
}

// What the page shows for one day of the seeded history.
struct SeededOverview {
  QDate today;
  FocusFigures todayFigures;
  FocusFigures week;
  std::int64_t streakDays;
  std::map<QDate, std::int64_t> minutes;  // days of the chart with any focus; the rest show 0
  std::vector<std::string> todaysPhases;  // names in seededPhases, oldest first
};

inline std::vector<SeededOverview> seededOverviews() {
  return {
      // A phase that ran out while Kestrow was closed counts as one that ran out.
      {QDate(2026, 3, 31),
       {2400, 2, 40},
       {5100, 3, 85},
       6,
       {{QDate(2026, 3, 23), 5},
        {QDate(2026, 3, 24), 25},
        {QDate(2026, 3, 26), 25},
        {QDate(2026, 3, 27), 25},
        {QDate(2026, 3, 28), 25},
        {QDate(2026, 3, 29), 35},
        {QDate(2026, 3, 30), 45},
        {QDate(2026, 3, 31), 40}},
       {"tue31 first", "tue31 break", "tue31 restored"}},
      // The 23-hour day: its stopped phase counts toward the time, not the completed phases.
      {QDate(2026, 3, 29),
       {2100, 1, 35},
       {8400, 5, 140},
       4,
       {{QDate(2026, 3, 23), 5},
        {QDate(2026, 3, 24), 25},
        {QDate(2026, 3, 26), 25},
        {QDate(2026, 3, 27), 25},
        {QDate(2026, 3, 28), 25},
        {QDate(2026, 3, 29), 35}},
       {"sun29 early stopped", "sun29 break", "sun29 late"}},
      {QDate(2026, 3, 28),
       {1500, 1, 25},
       {6300, 4, 105},
       3,
       {{QDate(2026, 3, 23), 5},
        {QDate(2026, 3, 24), 25},
        {QDate(2026, 3, 26), 25},
        {QDate(2026, 3, 27), 25},
        {QDate(2026, 3, 28), 25}},
       {"sat28 late"}},
      // Nothing yet today: the streak still ends yesterday.
      {QDate(2026, 4, 1),
       {0, 0, 0},
       {5100, 3, 85},
       6,
       {{QDate(2026, 3, 23), 5},
        {QDate(2026, 3, 24), 25},
        {QDate(2026, 3, 26), 25},
        {QDate(2026, 3, 27), 25},
        {QDate(2026, 3, 28), 25},
        {QDate(2026, 3, 29), 35},
        {QDate(2026, 3, 30), 45},
        {QDate(2026, 3, 31), 40}},
       {}},
      // A whole day without: the streak is gone.
      {QDate(2026, 4, 2),
       {0, 0, 0},
       {5100, 3, 85},
       0,
       {{QDate(2026, 3, 23), 5},
        {QDate(2026, 3, 24), 25},
        {QDate(2026, 3, 26), 25},
        {QDate(2026, 3, 27), 25},
        {QDate(2026, 3, 28), 25},
        {QDate(2026, 3, 29), 35},
        {QDate(2026, 3, 30), 45},
        {QDate(2026, 3, 31), 40}},
       {}},
      // The 25-hour day: both 02:30s and the +01:00 evening belong to it.
      {QDate(2026, 10, 25),
       {3300, 2, 55},
       {4800, 3, 80},
       2,
       {{QDate(2026, 10, 24), 25}, {QDate(2026, 10, 25), 55}},
       {"sun25oct first 02:30", "sun25oct second 02:30", "sun25oct late"}},
  };
}

// Reads the overview of every day in seededOverviews from `repository`, which holds
// seededPhases, and compares it with what the page should show.
inline void expectSeededOverviews(HistoryRepository& repository) {
  const auto phases = seededPhases();
  const GetHistoryOverviewUseCase overviewOf(repository);
  for (const auto& expected : seededOverviews()) {
    SCOPED_TRACE(expected.today.toString(Qt::ISODate).toStdString());
    const auto read = overviewOf(expected.today);
    ASSERT_TRUE(read.ok()) << read.problem().message;
    const HistoryOverview& overview = read.value();
    EXPECT_EQ(overview.today, expected.todayFigures);
    EXPECT_EQ(overview.week, expected.week);
    EXPECT_EQ(overview.streakDays, expected.streakDays);
    ASSERT_EQ(overview.lastDays.size(), std::size_t{GetHistoryOverviewUseCase::chartDays});
    for (int index = 0; index < GetHistoryOverviewUseCase::chartDays; ++index) {
      const QDate day = expected.today.addDays(index + 1 - GetHistoryOverviewUseCase::chartDays);
      const auto minutes = expected.minutes.find(day);
      EXPECT_EQ(overview.lastDays[static_cast<std::size_t>(index)],
                (DayFocus{day, minutes == expected.minutes.end() ? 0 : minutes->second}))
          << day.toString(Qt::ISODate).toStdString();
    }
    std::vector<PhaseRecord> todays;
    for (const auto& name : expected.todaysPhases) todays.push_back(phases.at(name));
    EXPECT_EQ(overview.todaysPhases, todays);
  }
}

// Night owls: with the day starting at 04:00 a phase at 02:30 belongs to the evening before. Today
// is Tuesday 2026-03-31; the phase at 03:00 on Wednesday is still today's, the one at 02:30 on
// Tuesday is Monday's (this week), the one at 02:30 on Monday is Sunday's (last week). Counted
// from midnight the same phases make a streak of two; counted from 04:00 they fill four days.
inline std::vector<PhaseRecord> lateDayPhases() {
  return {
      phaseAt("2026-03-28T23:00", focus, 300, PhaseOutcome::completed, "sat"),
      phaseAt("2026-03-30T02:30", focus, 1500, PhaseOutcome::completed, "sun night"),
      phaseAt("2026-03-31T02:30", focus, 1500, PhaseOutcome::completed, "mon night"),
      phaseAt("2026-04-01T03:00", focus, 600, PhaseOutcome::completed, "tue night"),
  };
}

inline void expectLateDayOverview(HistoryRepository& repository) {
  const auto phases = lateDayPhases();
  const GetHistoryOverviewUseCase overviewOf(repository);
  const auto late = overviewOf(QDate(2026, 3, 31), 4 * 3600);
  ASSERT_TRUE(late.ok()) << late.problem().message;
  EXPECT_EQ(late.value().today, (FocusFigures{600, 1, 10}));
  EXPECT_EQ(late.value().week, (FocusFigures{2100, 2, 35}));
  EXPECT_EQ(late.value().streakDays, 4);
  EXPECT_EQ(late.value().todaysPhases, (std::vector<PhaseRecord>{phases[3]}));
  ASSERT_EQ(late.value().lastDays.size(), 14u);
  EXPECT_EQ(late.value().lastDays[10], (DayFocus{QDate(2026, 3, 28), 5}));
  EXPECT_EQ(late.value().lastDays[11], (DayFocus{QDate(2026, 3, 29), 25}));
  EXPECT_EQ(late.value().lastDays[12], (DayFocus{QDate(2026, 3, 30), 25}));
  EXPECT_EQ(late.value().lastDays[13], (DayFocus{QDate(2026, 3, 31), 10}));

  const auto calendar = overviewOf(QDate(2026, 3, 31));
  ASSERT_TRUE(calendar.ok()) << calendar.problem().message;
  EXPECT_EQ(calendar.value().today, (FocusFigures{1500, 1, 25}));
  EXPECT_EQ(calendar.value().week, (FocusFigures{3000, 2, 50}));
  EXPECT_EQ(calendar.value().streakDays, 2);
}

// What the person fixed in the record, against the totals, the chart and the streak. Today is
// Tuesday 2026-03-31; each case is a few phases from Sunday on, some left out or trimmed.
struct FixedRecordCase {
  const char* name;
  std::vector<PhaseRecord> phases;
  FocusFigures today;
  FocusFigures week;
  std::int64_t streakDays;
  std::int64_t mondayMinutes;  // the chart's bar for Monday
};

inline std::vector<FixedRecordCase> fixedRecordCases() {
  const auto focusOn = [](const char* local, const char* session = "s") {
    return phaseAt(local, focus, 1500, PhaseOutcome::completed, session);
  };
  const auto leftOut = [](PhaseRecord phase) {
    phase.leftOut = true;
    return phase;
  };
  const auto trimmed = [](PhaseRecord phase, std::int64_t seconds) {
    phase.secondsTrimmed = seconds;
    return phase;
  };
  const PhaseRecord monday = focusOn("2026-03-30T09:00", "mon");
  const PhaseRecord today = focusOn("2026-03-31T09:00", "tue");
  PhaseRecord away = today;
  away.secondsAway = 720;
  away.end = away.end.add(std::chrono::minutes(12));
  const PhaseRecord todayBreak = phaseAt("2026-03-31T09:25", breakTime, 300, PhaseOutcome::completed, "tue");
  const PhaseRecord todaySecond = focusOn("2026-03-31T09:30", "tue");
  return {
      {"nothing fixed", {monday, today}, {1500, 1, 25}, {3000, 2, 50}, 2, 25},
      {"today's focus left out: the streak ends yesterday",
       {monday, leftOut(today)}, {0, 0, 0}, {1500, 1, 25}, 1, 25},
      {"today's focus trimmed to 20 min", {monday, trimmed(today, 300)}, {1200, 1, 20}, {2700, 2, 45}, 2, 25},
      {"today's focus trimmed to nothing", {monday, trimmed(today, 1500)}, {0, 0, 0}, {1500, 1, 25}, 1, 25},
      {"Monday's left out: today's streak is today alone",
       {leftOut(monday), today}, {1500, 1, 25}, {1500, 1, 25}, 1, 0},
      {"Monday trimmed to nothing breaks Sunday's streak off",
       {focusOn("2026-03-29T09:00", "sun"), trimmed(monday, 1500), today}, {1500, 1, 25}, {1500, 1, 25}, 1, 0},
      {"Monday trimmed by one second still makes its day",
       {focusOn("2026-03-29T09:00", "sun"), trimmed(monday, 1), today}, {1500, 1, 25}, {2999, 2, 49}, 3, 24},
      {"a break left out changes nothing", {monday, today, leftOut(todayBreak)}, {1500, 1, 25}, {3000, 2, 50}, 2, 25},
      {"a whole session left out",
       {monday, leftOut(today), leftOut(todayBreak), leftOut(todaySecond)}, {0, 0, 0}, {1500, 1, 25}, 1, 25},
      {"one of a session's two left out, the other trimmed",
       {monday, leftOut(today), todayBreak, trimmed(todaySecond, 600)}, {900, 1, 15}, {2400, 2, 40}, 2, 25},
      {"time away is only reported: the focus paused meanwhile", {monday, away}, {1500, 1, 25}, {3000, 2, 50}, 2, 25},
  };
}

// Reads today's overview of `repository`, which holds `c.phases`, and compares it with `c`.
inline void expectFixedRecordOverview(HistoryRepository& repository, const FixedRecordCase& c) {
  const auto read = GetHistoryOverviewUseCase(repository)(QDate(2026, 3, 31));
  ASSERT_TRUE(read.ok()) << read.problem().message;
  EXPECT_EQ(read.value().today, c.today);
  EXPECT_EQ(read.value().week, c.week);
  EXPECT_EQ(read.value().streakDays, c.streakDays);
  EXPECT_EQ(read.value().lastDays[12], (DayFocus{QDate(2026, 3, 30), c.mondayMinutes}));
  EXPECT_EQ(read.value().lastDays[13], (DayFocus{QDate(2026, 3, 31), c.today.minutes}));
}

}  // namespace kestrow::testing
