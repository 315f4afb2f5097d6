/*
 * Turns history events into states for the page and passes changes on to the repository. A clear
 * or a fix is applied first, then the overview is read again if it was ever requested, and only
 * then do the listeners hear the outcome. Events and the CSV export all reach the repository
 * through _history(), so whichever comes first opens it.
 */
#include "features/history/presentation/bloc/history_bloc.h"

#include "features/history/domain/usecases/export_history.h"
#include "features/history/domain/usecases/local_calendar.h"

namespace kestrow {

HistoryBloc::HistoryBloc(RepositoryProvider repository, std::shared_ptr<const platform::Clock> clock,
                         ZoneProvider zone)
    : Bloc(HistoryLoading{}),
      _provider(std::move(repository)),
      _clock(std::move(clock)),
      _zone(std::move(zone)) {
  on(&HistoryBloc::_onRequested);
  on(&HistoryBloc::_onCleared);
  on(&HistoryBloc::_onLeftOut);
  on(&HistoryBloc::_onTrimmed);
}

HistoryRepository& HistoryBloc::_history() {
  if (!_repository) _repository = _provider();
  return *_repository;
}

void HistoryBloc::_read(platform::Emitter<HistoryState>& emit) {
  // Today and the overview are counted from the same start of the day, read once.
  const std::int64_t dayStart = _dayStart ? _dayStart() : 0;
  // With a day start of 14400, 02:00 on the 10th still gives the 9th.
  const QDate today = local_calendar::dateIn(_clock->now(), _zone(), dayStart);
  auto overview = GetHistoryOverviewUseCase(_history())(today, dayStart);
  const std::int64_t waiting = _history().waitingPhases();
  if (overview.ok()) {
    // A history that reads may still carry a problem from status(), shown as a notice beside the
    // overview.
    emit(HistoryLoaded{today, std::move(overview.value()), _history().status(), waiting});
  } else {
    emit(HistoryUnavailable{overview.problem(), waiting});
  }
}

QCoro::Task<> HistoryBloc::_onRequested(const HistoryRequested&, platform::Emitter<HistoryState>& emit) {
  // Never reset, so later clears and fixes refresh the overview even if this read fails.
  _requested = true;
  _read(emit);
  co_return;
}

QCoro::Task<> HistoryBloc::_onCleared(const HistoryCleared&, platform::Emitter<HistoryState>& emit) {
  const auto problem = _history().clear();
  // What the page shows follows what the file now holds, whether or not the clear went through.
  if (_requested) _read(emit);
  _clearListeners.notify(problem);
  co_return;
}

QCoro::Task<> HistoryBloc::_onLeftOut(const HistoryLeftOut& event, platform::Emitter<HistoryState>& emit) {
  _fixed(_history().setLeftOut(event.phases, event.leftOut), emit);
  co_return;
}

QCoro::Task<> HistoryBloc::_onTrimmed(const HistoryFocusTrimmed& event, platform::Emitter<HistoryState>& emit) {
  _fixed(_history().trimFocus(event.sessionId, event.start, event.secondsThatCount), emit);
  co_return;
}

// Takes the outcome of a repository call that has already finished, so the overview read here
// includes the change. It must notify exactly once per fix, failed or not: HistoryPage takes one
// queued answer for each outcome.
void HistoryBloc::_fixed(std::optional<HistoryProblem> problem, platform::Emitter<HistoryState>& emit) {
  // The page shows what the file holds now, fixed or not.
  if (_requested) _read(emit);
  _fixListeners.notify(problem);
}

std::shared_ptr<void> HistoryBloc::watchFixes(std::function<void(std::optional<HistoryProblem>)> listener) {
  return _fixListeners.add(std::move(listener));
}

HistoryResult<std::string> HistoryBloc::csvOfEveryPhase() {
  // nullopt sets no earliest start, so phases of any age are exported.
  auto phases = _history().phasesSince(std::nullopt);
  if (!phases.ok()) return phases.problem();
  return historyCsv(phases.value());
}

std::shared_ptr<void> HistoryBloc::watchClears(std::function<void(std::optional<HistoryProblem>)> listener) {
  return _clearListeners.add(std::move(listener));
}

}  // namespace kestrow
