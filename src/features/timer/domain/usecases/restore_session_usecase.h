#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "features/timer/domain/entities/stored_session.h"
#include "platform/time/date_time.h"

namespace kestrow {

// A phase that ran out while Kestrow was closed, where the plan puts it.
struct PassedPhase {
  std::int64_t index = 0;
  platform::DateTime start;
  platform::DateTime end;
  // What the person had added to it.
  std::int64_t secondsAdded = 0;
  bool operator==(const PassedPhase&) const = default;
};

// Where a stored session stands now.
struct RestoredSession {
  enum class Outcome {
    running,
    paused,
    completed,
    // Nothing to show: the session was over more than `RestoreSessionUseCase::completedShownFor`
    // ago, or it cannot be placed on the calendar.
    nothing,
  };
  Outcome outcome = Outcome::nothing;
  // Running and paused: the current phase, its length (with what was added to it), what it has
  // left and when it began.
  std::int64_t phaseIndex = -1;
  std::int64_t phaseSeconds = 0;
  std::int64_t secondsAdded = 0;
  // Paused: at the start of its phase, waiting for the person to start it.
  bool waiting = false;
  std::int64_t remainingSeconds = 0;
  platform::DateTime phaseStartedAt;
  // Running: when the current phase ends.
  std::optional<platform::DateTime> endTime;
  // When the whole session was over, if it is.
  std::optional<platform::DateTime> completedAt;
  // The phases that ran out while Kestrow was closed, oldest first.
  std::vector<PassedPhase> passed;

  bool operator==(const RestoredSession&) const = default;
};

// Takes a stored session up again at `now`:
// - running, its phase not yet over: the same phase with the same end time, but never more than
//   the phase's length left (a clock set back since moves the end back with it);
// - running, phases over meanwhile: the phase `now` falls in, each end chained from the stored end
//   along the plan (not from now), the phases in between passed;
// - the whole session over: completed at its planned end, shown only within `completedShownFor`
//   of that end, otherwise nothing;
// - paused: paused with the same seconds left (within the phase's length), waiting if it waited;
// - a session that waits for the person at every phase's end: running, its phase over meanwhile,
//   it stops at the next phase's start, waiting (paused at its full length) from the end of the
//   phase that passed; the last phase over: completed.
// The current phase's length includes what the person added to it; the later phases have their
// planned lengths.
class RestoreSessionUseCase {
 public:
  static constexpr std::chrono::hours completedShownFor{1};

  RestoredSession call(const StoredSession& stored, const platform::DateTime& now) const;
};

}  // namespace kestrow
