#include "app/history_follower.h"

namespace kestrow {

HistoryFollower::HistoryFollower(const std::shared_ptr<TimerBloc>& timer,
                                 std::shared_ptr<HistoryBloc> history, QObject* parent)
    : QObject(parent), _history(std::move(history)), _last(timer->state()) {
  _subscription = timer->subscribe([this](const TimerState& state) {
    // A new phase, a new plan or a new status: some phase has ended. Ticks change none of them.
    const bool phaseEnded = state.status != _last.status ||
                            state.currentPhaseIndex != _last.currentPhaseIndex ||
                            state.phases != _last.phases;
    _last = state;
    if (phaseEnded && _history->wasRequested()) _history->add(HistoryRequested{});
  });
}

}  // namespace kestrow
