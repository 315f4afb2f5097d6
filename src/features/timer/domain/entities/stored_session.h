#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/session/session_record.h"
#include "features/timer/domain/entities/focus_session.h"
#include "platform/time/date_time.h"

namespace kestrow {

// A session as it is kept between runs of Kestrow: enough to take it up again against the wall
// clock after a quit, a crash or a restart. Written at every change of the session (never at the
// ticks in between).
struct StoredSession {
  enum class Status { running, paused, completed };

  // One id per session, shared by the phases the history records.
  std::string sessionId;
  Status status = Status::running;
  PhaseList phases;
  // The current phase (running, paused); the last one when completed.
  std::int64_t phaseIndex = 0;
  // When the current phase began counting; when completed, when the last phase began.
  platform::DateTime phaseStartedAt;
  // Running: when the current phase ends. Completed: when the session completed.
  std::optional<platform::DateTime> endTime;
  // Paused: the seconds the phase has left, frozen.
  std::int64_t remainingSeconds = 0;
  // What the person added to the current phase, over all its extensions: its end (running) and
  // what it has left (paused) include it.
  std::int64_t secondsAdded = 0;
  // Paused at the start of the current phase, which waits for the person to start it.
  bool waiting = false;
  // The session waits for the person at every phase's end.
  bool startPhasesMyself = false;
  // Paused: the timer paused the focus phase itself because the person was away, why, since when
  // (its time stopped counting then), and when they came back (nothing while still away).
  struct Away {
    AwayReason reason = AwayReason::idle;
    platform::DateTime since;
    std::optional<platform::DateTime> backAt{};
    bool operator==(const Away&) const = default;
  };
  std::optional<Away> away{};
  // Of the current phase (running or paused): the seconds the person was away in absences that
  // are over, and what it ran before the person restarted it.
  std::int64_t secondsAway = 0;
  std::int64_t secondsRunBefore = 0;
  // The session's switches, as they were when it started.
  bool soundEnabled = true;
  bool notificationsEnabled = true;

  bool operator==(const StoredSession&) const = default;
};

}  // namespace kestrow
