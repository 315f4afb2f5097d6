/*
 * Builds, queries and prints the timer's state as a value. copyWith copies the whole state and
 * overwrites just the fields a change carries, leaving the source untouched. The phase queries all
 * rest on hasActivePhase, which guards the indexing into the plan.
 */
#include "features/timer/presentation/bloc/timer_state.h"

namespace kestrow {

std::string toString(TimerStatus status) {
  switch (status) {
    case TimerStatus::initial:
      return "TimerStatus.initial";
    case TimerStatus::running:
      return "TimerStatus.running";
    case TimerStatus::paused:
      return "TimerStatus.paused";
    case TimerStatus::completed:
      return "TimerStatus.completed";
  }
  // Reached by a value outside the enumerators: 7 cast to TimerStatus gives "TimerStatus.<7>".
  return "TimerStatus.<" + std::to_string(static_cast<int>(status)) + ">";
}

const TimerState& TimerState::initial() {
  // Built once, on the first call; its index of -1 means no active phase.
  static const TimerState state{};
  return state;
}

TimerState TimerState::copyWith(const Changes& changes) const {
  TimerState next = *this;
  // Presence is tested, not the value, so a remainingSeconds of 0 or a waiting of false is still
  // applied.
  if (changes.status) next.status = *changes.status;
  if (changes.currentPhaseIndex) next.currentPhaseIndex = *changes.currentPhaseIndex;
  if (changes.remainingSeconds) next.remainingSeconds = *changes.remainingSeconds;
  if (changes.currentPhaseTotalSeconds) next.currentPhaseTotalSeconds = *changes.currentPhaseTotalSeconds;
  if (changes.waiting) next.waiting = *changes.waiting;
  // The dereference strips the outer optional only, so an inner nullopt is assigned and ends the
  // away pause.
  if (changes.awayPause) next.awayPause = *changes.awayPause;
  if (changes.clearTargetEndTime) {
    next.targetEndTime.reset();
  } else if (changes.targetEndTime) {
    next.targetEndTime = changes.targetEndTime;
  }
  return next;
}

bool TimerState::hasActivePhase() const {
  // With four phases, 0 to 3 pass while -1 and 4 fail.
  return currentPhaseIndex >= 0 && currentPhaseIndex < phases.size();
}

SessionPhaseType TimerState::currentPhaseType() const {
  return hasActivePhase() ? phases[currentPhaseIndex].type : SessionPhaseType::completed;
}

bool TimerState::currentPhaseIsLongBreak() const {
  // The index is in range here: without an active phase the type is completed, and the && stops
  // first.
  return currentPhaseType() == SessionPhaseType::breakTime && phases[currentPhaseIndex].longBreak;
}

std::string TimerState::toString() const {
  // Qualified because the member toString hides the free functions of that name.
  std::string text = "TimerState(" + kestrow::toString(status) + ", [";
  for (std::int64_t i = 0; i < phases.size(); ++i) {
    if (i > 0) text += ", ";
    text += kestrow::toString(phases[i]);
  }
  text += "], " + std::to_string(currentPhaseIndex) + ", " + std::to_string(remainingSeconds) + ", " +
          std::to_string(currentPhaseTotalSeconds) + ", " +
          (targetEndTime ? targetEndTime->toString() : std::string("null")) + (waiting ? ", waiting" : "") +
          (awayPause ? ", away " + kestrow::toString(awayPause->reason) + " since " + awayPause->since.toString() +
                           (awayPause->backAt ? ", back " + awayPause->backAt->toString() : std::string())
                     : std::string()) +
          ")";
  return text;
}

}  // namespace kestrow
