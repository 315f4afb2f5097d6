#pragma once

#include <QDate>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "features/history/domain/entities/history_problem.h"
#include "features/history/domain/entities/phase_record.h"
#include "features/history/domain/repositories/history_repository.h"

namespace kestrow {

// Focus is counted in whole minutes by session and day: the seconds of one session's focus phases
// on one day are summed and then rounded down to whole minutes, once; a day, the week and the
// chart add those whole minutes. The page shows each of today's sessions beside the day and the
// week, so the larger figures are the sums of the smaller ones shown, as a reader adds them up.
// (Summing every second first and rounding each figure once would be closer to the clock, but
// would show two sessions of 40 s as "0 min" each and their day as "1 min".)
std::int64_t focusMinutes(std::int64_t seconds) noexcept;

// Focus over some days: the seconds counted down in every focus phase, however it ended (a
// stopped, replaced or skipped phase still was time spent focusing, and an extended one counts
// every second it ran), how many focus phases ran out, and the focus in whole minutes as
// focusMinutes counts it. A break, long or not, is never focus. Only time at the desk counts, as
// the person left the record: a phase they left out counts nothing, not even as run out, and a
// trimmed one its seconds kept (countedFocusSeconds).
struct FocusFigures {
  std::int64_t seconds = 0;
  std::int64_t completedPhases = 0;
  std::int64_t minutes = 0;

  bool operator==(const FocusFigures&) const = default;
};

// The focus of one day in whole minutes, as focusMinutes counts it.
struct DayFocus {
  QDate day;
  std::int64_t minutes = 0;

  bool operator==(const DayFocus&) const = default;
};

// One of today's sessions: its phases of today (indices into todaysPhases, the first and the last
// to start), how many were focus and break (and of the breaks, how many long), and its focus in
// seconds and whole minutes (as the totals count it); how many of its focus phases and of its
// breaks the person skipped, and the seconds they extended its phases by, all together; the
// seconds they were away over its phases, and how many of its phases they left out.
struct SessionOfDay {
  std::size_t first = 0;
  std::size_t last = 0;
  std::int64_t focusPhases = 0;
  std::int64_t breaks = 0;
  std::int64_t focusSeconds = 0;
  std::int64_t focusMinutes = 0;
  std::int64_t longBreaks = 0;
  std::int64_t skippedFocusPhases = 0;
  std::int64_t skippedBreaks = 0;
  std::int64_t secondsAdded = 0;
  std::int64_t secondsAway = 0;
  std::int64_t leftOutPhases = 0;

  bool operator==(const SessionOfDay&) const = default;
};

// What the history page shows for one local day, "today". Every phase counts on the day it
// started (local_calendar::dayOf), the whole of it even when it ran past midnight.
struct HistoryOverview {
  FocusFigures today;
  FocusFigures week;                      // Monday of today's week to today
  std::int64_t streakDays = 0;            // see GetHistoryOverviewUseCase
  std::vector<DayFocus> lastDays;         // the 14 days ending today, oldest first
  std::vector<PhaseRecord> todaysPhases;  // focus and break, oldest start first
  std::vector<SessionOfDay> todaysSessions;  // in the order the sessions began today

  bool operator==(const HistoryOverview&) const = default;
};

// Reads the overview for `today` from the repository, with days counted from `dayStartSeconds`
// after midnight as local_calendar::dayOf counts them (0: the calendar's own days).
//
// The streak is the number of consecutive days, each with at least one focus phase that ran out
// (countsTowardStreak), ending today, or ending yesterday while today has none yet: the streak is
// not lost until a whole day passes without one. Sums saturate rather than wrap, whatever the
// stored seconds hold.
class GetHistoryOverviewUseCase {
 public:
  static constexpr int chartDays = 14;

  explicit GetHistoryOverviewUseCase(HistoryRepository& repository) : _repository(repository) {}

  HistoryResult<HistoryOverview> operator()(QDate today, std::int64_t dayStartSeconds = 0) const noexcept;

 private:
  HistoryRepository& _repository;
};

}  // namespace kestrow
