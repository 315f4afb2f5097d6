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

platform::Subscription followDayStart(std::shared_ptr<PreferencesInForce> preferences,
                                      std::shared_ptr<HistoryBloc> history) {
  const auto minutes = [preferences] { return preferences->preferencesInForce().history.dayStartsAtMinutes; };
  history->setDayStart([minutes] { return minutes() * 60; });
  // A weak hold: the bloc keeps the reading of the preferences, the preferences keep this.
  // The last start seen lives beside the listener: the preferences call a copy of it each time.
  return preferences->watchPreferences([minutes, last = std::make_shared<std::int64_t>(minutes()),
                                        weak = std::weak_ptr(history)] {
    const auto page = weak.lock();
    if (!page || minutes() == *last) return;
    *last = minutes();
    if (page->wasRequested()) page->add(HistoryRequested{});
  });
}

}  // namespace kestrow
