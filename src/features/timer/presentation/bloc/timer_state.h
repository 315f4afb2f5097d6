#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/session/session_record.h"
#include "features/timer/domain/entities/focus_session.h"
#include "features/timer/domain/entities/session_phase.h"
#include "platform/time/date_time.h"

namespace kestrow {

enum class TimerStatus { initial, running, paused, completed };

// A focus phase the timer paused itself because the person was away: why, since when (the
// phase's time stopped counting then), and when they came back (nothing while still away).
struct AwayPause {
  AwayReason reason = AwayReason::idle;
  platform::DateTime since;
  std::optional<platform::DateTime> backAt{};
  bool operator==(const AwayPause&) const = default;
};

// "TimerStatus.running" and so on.
std::string toString(TimerStatus status);

// Everything the screens need to show a session. A published state is never changed; `copyWith`
// makes the next one.
struct TimerState {
  struct Changes {
    std::optional<TimerStatus> status{};
    std::optional<std::int64_t> currentPhaseIndex{};
    std::optional<std::int64_t> remainingSeconds{};
    std::optional<std::int64_t> currentPhaseTotalSeconds{};
    std::optional<platform::DateTime> targetEndTime{};
    std::optional<bool> waiting{};
    // Set to nullopt inside to clear it.
    std::optional<std::optional<AwayPause>> awayPause{};
    // Wins over `targetEndTime`: the only way to remove an end time.
    bool clearTargetEndTime = false;
  };

  TimerStatus status = TimerStatus::initial;
  PhaseList phases;
  std::int64_t currentPhaseIndex = -1;
  std::int64_t remainingSeconds = 0;
  std::int64_t currentPhaseTotalSeconds = 0;
  std::optional<platform::DateTime> targetEndTime;
  // Paused at the start of a phase that the person starts themselves (they asked to start each
  // phase themselves): the phase has all of its length left and no end until they resume it.
  bool waiting = false;
  // Set only while paused: the timer paused the focus phase because the person was away.
  std::optional<AwayPause> awayPause{};

  // The state before any session, and after a stop.
  static const TimerState& initial();

  // The plan is always carried over; a new plan only comes with a newly built state.
  TimerState copyWith(const Changes& changes) const;

  // The type of the current phase, or `completed` when there is none.
  SessionPhaseType currentPhaseType() const;
  bool hasActivePhase() const;
  // Whether the current phase is a long break (never so without a current phase).
  bool currentPhaseIsLongBreak() const;

  std::string toString() const;

  bool operator==(const TimerState&) const = default;
};

}  // namespace kestrow
