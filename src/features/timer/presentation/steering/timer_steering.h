#pragma once

#include <memory>

#include "features/timer/presentation/steering/session_steering.h"

namespace kestrow {

class TimerBloc;

// The session steered by telling the timer: each control becomes the timer's own event, which
// checks, as every event does, that the session can take it. The timer is held weakly, since the
// timer holds its steering.
class TimerSteering final : public SessionSteering {
 public:
  explicit TimerSteering(const std::shared_ptr<TimerBloc>& timer) : _timer(timer) {}

  void skip() override;
  void extend(std::int64_t minutes) override;
  void startNext() override;
  void restartPhase() override;

 private:
  std::weak_ptr<TimerBloc> _timer;
};

}  // namespace kestrow
