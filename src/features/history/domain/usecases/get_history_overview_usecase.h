#pragma once

#include <QDate>

#include <cstdint>
#include <vector>

#include "features/history/domain/entities/history_problem.h"
#include "features/history/domain/entities/phase_record.h"
#include "features/history/domain/repositories/history_repository.h"

namespace kestrow {

// Focus over some days: the seconds counted down in every focus phase, however it ended (a
// stopped or replaced phase still was time spent focusing), and how many focus phases ran out.
struct FocusFigures {
  std::int64_t seconds = 0;
  std::int64_t completedPhases = 0;

  bool operator==(const FocusFigures&) const = default;
};

// The focus of one day in whole minutes (its seconds divided by 60, rounded down).
struct DayFocus {
  QDate day;
  std::int64_t minutes = 0;

  bool operator==(const DayFocus&) const = default;
};

// What the history page shows for one local day, "today". Every phase counts on the day it
// started (local_calendar::dayOf), the whole of it even when it ran past midnight.
struct HistoryOverview {
  FocusFigures today;
  FocusFigures week;                      // Monday of today's week to today
  std::int64_t streakDays = 0;            // see GetHistoryOverviewUseCase
  std::vector<DayFocus> lastDays;         // the 14 days ending today, oldest first
  std::vector<PhaseRecord> todaysPhases;  // focus and break, oldest start first

  bool operator==(const HistoryOverview&) const = default;
};

// Reads the overview for `today` from the repository.
//
// The streak is the number of consecutive days, each with at least one focus phase that ran out
// (countsTowardStreak), ending today, or ending yesterday while today has none yet: the streak is
// not lost until a whole day passes without one. Sums saturate rather than wrap, whatever the
// stored seconds hold.
class GetHistoryOverviewUseCase {
 public:
  static constexpr int chartDays = 14;

  explicit GetHistoryOverviewUseCase(HistoryRepository& repository) : _repository(repository) {}

  HistoryResult<HistoryOverview> operator()(QDate today) const noexcept;

 private:
  HistoryRepository& _repository;
};

}  // namespace kestrow
