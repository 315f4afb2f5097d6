#include "features/timer/presentation/steering/timer_steering.h"

#include "features/timer/presentation/bloc/timer_bloc.h"

namespace kestrow {

void TimerSteering::skip() {
  if (const auto timer = _timer.lock()) timer->add(TimerSkipped{});
}

void TimerSteering::extend(std::int64_t minutes) {
  // The controls add a minute or five; anything else is no extension the timer takes.
  if (minutes < 1 || minutes > TimerExtended::mostSeconds / 60) return;
  if (const auto timer = _timer.lock()) timer->add(TimerExtended{minutes * 60});
}

void TimerSteering::startNext() {
  const auto timer = _timer.lock();
  // Only a waiting session: a resume of one paused by hand is the Resume button's.
  if (timer && waitsForPerson(timer->state())) timer->add(TimerResumed{});
}

void TimerSteering::restartPhase() {
  if (const auto timer = _timer.lock()) timer->add(TimerPhaseRestarted{});
}

}  // namespace kestrow
