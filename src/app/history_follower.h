#pragma once

#include <QObject>

#include <memory>

#include "features/history/presentation/bloc/history_bloc.h"
#include "features/settings/domain/entities/preferences_in_force.h"
#include "features/timer/presentation/bloc/timer_bloc.h"
#include "platform/state/subscription.h"

namespace kestrow {

// Reads the history again whenever the timer tells that a phase ended while the history has been
// looked at, so that an open history page follows the session. The recorder keeps the phase
// first: it was told before this was, and its write was posted before this reading.
class HistoryFollower final : public QObject {
 public:
  HistoryFollower(const std::shared_ptr<TimerBloc>& timer, std::shared_ptr<HistoryBloc> history,
                  QObject* parent = nullptr);

 private:
  std::shared_ptr<HistoryBloc> _history;
  platform::Subscription _subscription;
};

// Counts the history's days from the start of the day the preferences choose, and reads an open
// history again when that changes, so that today, the week and the streak follow it at once.
[[nodiscard]] platform::Subscription followDayStart(std::shared_ptr<PreferencesInForce> preferences,
                                                    std::shared_ptr<HistoryBloc> history);

}  // namespace kestrow
