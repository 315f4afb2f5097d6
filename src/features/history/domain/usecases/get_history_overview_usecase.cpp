#include "features/history/domain/usecases/get_history_overview_usecase.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <utility>

#include "core/utils/int64_math.h"
#include "features/history/domain/usecases/local_calendar.h"

namespace kestrow {
namespace {

// Stored seconds may be anything a damaged or hand-edited file holds: the sum stops at the
// largest value instead of wrapping. Both operands are never negative (whyInvalid keeps them so,
// and reading clamps them).
using int64::saturatingAdd;

void add(FocusFigures& figures, const PhaseRecord& phase) {
  figures.seconds = saturatingAdd(figures.seconds, countedFocusSeconds(phase));
  if (countsTowardStreak(phase)) figures.completedPhases = saturatingAdd(figures.completedPhases, 1);
}

}  // namespace

std::int64_t focusMinutes(std::int64_t seconds) noexcept { return seconds < 0 ? 0 : seconds / 60; }

HistoryResult<HistoryOverview> GetHistoryOverviewUseCase::operator()(QDate today,
                                                                      std::int64_t dayStartSeconds) const noexcept {
  if (!today.isValid()) {
    return HistoryProblem{HistoryProblem::Kind::invalidRecord, "The history is read for a valid date only."};
  }
  const QDate first = today.addDays(1 - chartDays);
  // A later start of the day moves a phase back one calendar day at most: the phases of the day
  // after today's date may still be today's.
  auto window = _repository.phasesOnDays(first, dayStartSeconds > 0 ? today.addDays(1) : today);
  if (!window.ok()) return window.problem();

  HistoryOverview overview;
  std::vector<FocusFigures> perDay(chartDays);
  // The focus seconds of each session on each day (by its index into perDay), rounded once below.
  std::map<std::pair<std::size_t, std::string>, std::int64_t> sessionSeconds;
  const QDate monday = local_calendar::weekStart(today);
  for (auto& phase : window.value()) {
    const QDate day = local_calendar::dayOf(phase, dayStartSeconds);
    // Asked for these days only; the check keeps the index into perDay in bounds whatever comes back.
    if (day < first || day > today) continue;
    const auto dayIndex = static_cast<std::size_t>(first.daysTo(day));
    if (phase.type == SessionPhaseType::focus) {
      add(perDay[dayIndex], phase);
      if (day >= monday) add(overview.week, phase);
      if (day == today) add(overview.today, phase);
      auto& seconds = sessionSeconds[{dayIndex, phase.sessionId}];
      seconds = saturatingAdd(seconds, countedFocusSeconds(phase));
    }
    if (day == today) overview.todaysPhases.push_back(std::move(phase));
  }
  for (const auto& [key, seconds] : sessionSeconds) {
    const QDate day = first.addDays(static_cast<qint64>(key.first));
    const std::int64_t minutes = focusMinutes(seconds);
    perDay[key.first].minutes = saturatingAdd(perDay[key.first].minutes, minutes);
    if (day >= monday) overview.week.minutes = saturatingAdd(overview.week.minutes, minutes);
    if (day == today) overview.today.minutes = saturatingAdd(overview.today.minutes, minutes);
  }
  for (int index = 0; index < chartDays; ++index) {
    overview.lastDays.push_back(DayFocus{first.addDays(index), perDay[static_cast<std::size_t>(index)].minutes});
  }

  std::map<std::string, std::size_t> sessionIndex;
  for (std::size_t index = 0; index < overview.todaysPhases.size(); ++index) {
    const PhaseRecord& phase = overview.todaysPhases[index];
    const auto [at, added] = sessionIndex.try_emplace(phase.sessionId, overview.todaysSessions.size());
    if (added) overview.todaysSessions.push_back(SessionOfDay{.first = index});
    SessionOfDay& session = overview.todaysSessions[at->second];
    session.last = index;
    const bool skipped = phase.outcome == PhaseOutcome::skipped;
    if (phase.type == SessionPhaseType::focus) {
      session.focusPhases = saturatingAdd(session.focusPhases, 1);
      session.focusSeconds = saturatingAdd(session.focusSeconds, countedFocusSeconds(phase));
      if (skipped) session.skippedFocusPhases = saturatingAdd(session.skippedFocusPhases, 1);
    } else {
      session.breaks = saturatingAdd(session.breaks, 1);
      if (phase.longBreak) session.longBreaks = saturatingAdd(session.longBreaks, 1);
      if (skipped) session.skippedBreaks = saturatingAdd(session.skippedBreaks, 1);
    }
    session.secondsAdded = saturatingAdd(session.secondsAdded, std::max<std::int64_t>(phase.secondsAdded, 0));
    session.secondsAway = saturatingAdd(session.secondsAway, std::max<std::int64_t>(phase.secondsAway, 0));
    if (phase.leftOut) session.leftOutPhases = saturatingAdd(session.leftOutPhases, 1);
  }
  for (auto& session : overview.todaysSessions) session.focusMinutes = focusMinutes(session.focusSeconds);

  auto streak = _repository.completedFocusDaysEndingOn(today, dayStartSeconds);
  if (!streak.ok()) return streak.problem();
  if (streak.value() == 0) {
    streak = _repository.completedFocusDaysEndingOn(today.addDays(-1), dayStartSeconds);
    if (!streak.ok()) return streak.problem();
  }
  overview.streakDays = streak.value();
  return overview;
}

}  // namespace kestrow
