#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/session/session_record.h"
#include "features/settings/domain/entities/app_settings.h"
#include "features/settings/domain/entities/preferences.h"
#include "features/timer/presentation/bloc/timer_state.h"
#include "platform/time/date_time.h"

namespace kestrow {

// A session asked for: the target in minutes, the settings it runs with (breaks already set to
// 0 when the user skips them) and the shape the preferences give it.
struct TimerStarted {
  std::int64_t totalTargetMinutes = 0;
  AppSettings settings;
  SessionShape shape{};

  bool operator==(const TimerStarted&) const = default;
};

struct TimerPaused {
  bool operator==(const TimerPaused&) const = default;
};

struct TimerResumed {
  bool operator==(const TimerResumed&) const = default;
};

// The person skips the rest of the current phase: it ends now and the next one starts at once
// (running, also from a pause); skipping the last phase completes the session.
struct TimerSkipped {
  bool operator==(const TimerSkipped&) const = default;
};

// The person gives the current phase `seconds` more (from leastSeconds to mostSeconds): a running
// phase ends that much later, a paused or waiting one has that much more left.
struct TimerExtended {
  static constexpr std::int64_t leastSeconds = 60;
  static constexpr std::int64_t mostSeconds = 7200;

  std::int64_t seconds = 0;
  bool operator==(const TimerExtended&) const = default;
};

// The person left the desk at `since` (on the wall clock, and on the monotonic clock as
// `sinceMonotonic`), for `reason`: a running focus phase pauses as of then (as of its own start or
// last resume when that came later), so the time away is not counted; a break runs on. Told by
// whoever watches the desk, and only while the person asked to pause focus when away.
struct TimerPersonAway {
  AwayReason reason = AwayReason::idle;
  platform::DateTime since;
  std::chrono::microseconds sinceMonotonic{0};
  bool operator==(const TimerPersonAway&) const = default;
};

// The person is back (now). A focus phase paused while they were away stays paused, and says so.
struct TimerPersonBack {
  bool operator==(const TimerPersonBack&) const = default;
};

// "Restart the phase": the current phase runs its whole length again from now (also from a pause).
struct TimerPhaseRestarted {
  bool operator==(const TimerPhaseRestarted&) const = default;
};

struct TimerStopped {
  bool operator==(const TimerStopped&) const = default;
};

// One beat of the ticker, with the time at which it fired on the wall clock and on the monotonic
// clock (read together).
struct TimerTicked {
  platform::DateTime now;
  std::chrono::microseconds monotonic{0};

  bool operator==(const TimerTicked&) const = default;
};

// What the timer tells of a session it takes up: its id, when its current phase began, and the
// phases that ran out while Kestrow was closed (told before it).
struct RestoredSessionTold {
  std::string sessionId;
  platform::DateTime phaseStartedAt;
  std::vector<PhaseEnded> passed;
  // Of its current phase: the seconds the person was away so far, and what it ran before they
  // restarted it.
  std::int64_t secondsAway = 0;
  std::int64_t secondsRunBefore = 0;
  bool operator==(const RestoredSessionTold&) const = default;
};

// A session taken up again after Kestrow was closed: the state it stands at now (running, paused
// or completed; initial when it is not shown again), the switches it runs with, and what the timer
// tells of it.
struct TimerRestored {
  TimerState state;
  AppSettings settings;
  // Shared, not copied with every copy of the event; without it the session gets a new id.
  std::shared_ptr<const RestoredSessionTold> told;
  // The shape the session started with.
  SessionShape shape{};
  bool operator==(const TimerRestored& other) const {
    return state == other.state && settings == other.settings && shape == other.shape &&
           (told == other.told || (told && other.told && *told == *other.told));
  }
};

// Events of different types never compare equal: the variant compares the alternative first.
using TimerEvent = std::variant<TimerStarted, TimerPaused, TimerResumed, TimerStopped, TimerTicked, TimerRestored,
                                TimerSkipped, TimerExtended, TimerPersonAway, TimerPersonBack, TimerPhaseRestarted>;

std::string toString(const TimerEvent& event);

}  // namespace kestrow
