#pragma once

#include <QObject>

#include <memory>

#include "features/history/presentation/bloc/history_bloc.h"
#include "features/timer/presentation/bloc/timer_bloc.h"
#include "platform/state/subscription.h"

namespace kestrow {

// Reads the history again whenever a phase ends while the history has been looked at, so that an
// open history page follows the session. The keeper records the phase first: it was told of the
// state before this was.
class HistoryFollower final : public QObject {
 public:
  HistoryFollower(const std::shared_ptr<TimerBloc>& timer, std::shared_ptr<HistoryBloc> history,
                  QObject* parent = nullptr);

 private:
  std::shared_ptr<HistoryBloc> _history;
  TimerState _last;
  platform::Subscription _subscription;
};

}  // namespace kestrow
