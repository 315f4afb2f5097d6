#include "app/history_follower.h"

#include <variant>

namespace kestrow {

HistoryFollower::HistoryFollower(const std::shared_ptr<TimerBloc>& timer,
                                 std::shared_ptr<HistoryBloc> history, QObject* parent)
    : QObject(parent), _history(std::move(history)) {
  _subscription = timer->subscribeRecords([this](const SessionRecord& record) {
    if (std::holds_alternative<PhaseEnded>(record) && _history->wasRequested()) _history->add(HistoryRequested{});
  });
}

}  // namespace kestrow
