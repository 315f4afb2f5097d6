#include "features/history/domain/usecases/get_history_overview_usecase.h"

#include <limits>

#include "core/utils/int64_math.h"
#include "features/history/domain/usecases/local_calendar.h"

namespace kestrow {
namespace {

// Stored seconds may be anything a damaged or hand-edited file holds: the sum stops at the
// largest value instead of wrapping. Both operands are never negative (whyInvalid keeps them so,
// and reading clamps them).
using int64::saturatingAdd;

void add(FocusFigures& figures, const PhaseRecord& phase) {
  figures.seconds = saturatingAdd(figures.seconds, phase.secondsRun < 0 ? 0 : phase.secondsRun);
  if (countsTowardStreak(phase)) figures.completedPhases = saturatingAdd(figures.completedPhases, 1);
}

}  // namespace

HistoryResult<HistoryOverview> GetHistoryOverviewUseCase::operator()(QDate today) const noexcept {
  if (!today.isValid()) {
    return HistoryProblem{HistoryProblem::Kind::invalidRecord, "The history is read for a valid date only."};
  }
  const QDate first = today.addDays(1 - chartDays);
  auto window = _repository.phasesOnDays(first, today);
  if (!window.ok()) return window.problem();

  HistoryOverview overview;
  std::vector<FocusFigures> perDay(chartDays);
  const QDate monday = local_calendar::weekStart(today);
  for (auto& phase : window.value()) {
    const QDate day = local_calendar::dayOf(phase);
    // Asked for these days only; the check keeps the index into perDay in bounds whatever comes back.
    if (day < first || day > today) continue;
    if (phase.type == SessionPhaseType::focus) {
      add(perDay[static_cast<std::size_t>(first.daysTo(day))], phase);
      if (day >= monday) add(overview.week, phase);
      if (day == today) add(overview.today, phase);
    }
    if (day == today) overview.todaysPhases.push_back(std::move(phase));
  }
  for (int index = 0; index < chartDays; ++index) {
    overview.lastDays.push_back(
        DayFocus{first.addDays(index), perDay[static_cast<std::size_t>(index)].seconds / 60});
  }

  auto streak = _repository.completedFocusDaysEndingOn(today);
  if (!streak.ok()) return streak.problem();
  if (streak.value() == 0) {
    streak = _repository.completedFocusDaysEndingOn(today.addDays(-1));
    if (!streak.ok()) return streak.problem();
  }
  overview.streakDays = streak.value();
  return overview;
}

}  // namespace kestrow
