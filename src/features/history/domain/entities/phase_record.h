#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/session/session_phase.h"
#include "platform/time/date_time.h"

namespace kestrow {

// One phase that has ended, as the history keeps it.
struct PhaseRecord {
  std::string sessionId;  // one id per session (e.g. a UUID text)
  SessionPhaseType type;  // focus or breakTime
  std::int64_t plannedSeconds;
  platform::DateTime start;         // the instant (microseconds since the epoch)
  std::int32_t startOffsetSeconds;  // the local UTC offset at start, e.g. 3600 for +01:00
  platform::DateTime end;
  std::int32_t endOffsetSeconds;
  std::int64_t secondsRun;  // seconds actually counted down (pauses excluded)
  PhaseOutcome outcome;
  bool longBreak = false;        // a break that was one of the plan's long ones; never a focus phase
  std::int64_t secondsAdded = 0;  // what the person extended the phase by (secondsRun may exceed
                                  // plannedSeconds by up to that)
  // Of the time from start to end, the seconds the person was away from the desk. A focus phase
  // paused while they were away, so it is not in its secondsRun; a break ran on.
  std::int64_t secondsAway = 0;
  // What the person fixed in the record afterwards, kept beside what the timer counted: the
  // phase left out of every total (kept, and shown as left out), and of a focus phase the seconds
  // taken off what it counts (0 to secondsRun; 0 when it counts whole).
  bool leftOut = false;
  std::int64_t secondsTrimmed = 0;
  bool operator==(const PhaseRecord&) const = default;
};

// The largest UTC offset a record may carry either way: 18 hours, beyond any zone in use.
inline constexpr std::int32_t maxUtcOffsetSeconds = 18 * 3600;

// Why `phase` cannot be kept (a sentence), or nullopt when it can: it needs a session id, a type
// of focus or breakTime, a known outcome, seconds that are not negative and offsets within
// maxUtcOffsetSeconds; only a break can be a long one, and nothing is extended by a negative
// amount, away for negative seconds, nor trimmed but a focus phase, by 0 to its seconds run. The instants are kept as given, even an end before the start (the wall
// clock may have been set back while the phase ran).
std::optional<std::string> whyInvalid(const PhaseRecord& phase);

// Whether `phase` makes its day part of the focus streak: a focus phase that ran out, while
// Kestrow watched (completed) or while it was closed (restored); one that was skipped, like one
// that was stopped, did not. Nor does one the person left out of the totals, or trimmed to
// nothing.
bool countsTowardStreak(const PhaseRecord& phase);

// The focus seconds `phase` adds to the totals: none for a break or a phase left out, else its
// seconds run less what the person trimmed off (never below 0, whatever a file holds).
std::int64_t countedFocusSeconds(const PhaseRecord& phase);

std::string toString(const PhaseRecord& phase);

}  // namespace kestrow
