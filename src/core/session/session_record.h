#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/session/session_phase.h"
#include "platform/time/date_time.h"

namespace kestrow {

// Why the person counts as away from the desk: no input for the time they chose, the screen
// locked, or the machine asleep (announced, or seen afterwards from the clock).
enum class AwayReason { idle, locked, asleep };

// "idle", "locked", "asleep": the words the command line, the bus and the session file use.
std::string toString(AwayReason reason);

// What happened to a session, as the timer tells it: once each, in the order it happened, beside
// the states it publishes. Whoever keeps something of a session (its file, the history, the bell)
// follows these instead of working it out from one state to the next. Every record names its
// session by the id it got at its start (a session taken up from an earlier run keeps its id, so
// that its phases before and after the restart are one session in the history).
//
// Instants are on the wall clock as it was set when the record was made.

// A session began: its plan, and its first phase running from `at` to `endsAt`.
struct SessionStarted {
  std::string sessionId;
  PhaseList phases;
  platform::DateTime at;
  platform::DateTime endsAt;
  bool operator==(const SessionStarted&) const = default;
};

// A phase ended: ran out (completed; its seconds run are its planned length with what it was
// extended by), cut short by a stop, a new start or a skip, or ran out while Kestrow was closed
// (restored, at its planned times). It ends at the instant the timer moved on, which is where the
// next phase starts. `plannedSeconds` is its length in the plan; `secondsAdded`, what the person
// extended it by.
struct PhaseEnded {
  std::string sessionId;
  std::int64_t index = 0;
  SessionPhaseType type = SessionPhaseType::focus;
  std::int64_t plannedSeconds = 0;
  PhaseOutcome outcome = PhaseOutcome::completed;
  platform::DateTime startedAt;
  platform::DateTime endedAt;
  std::int64_t secondsRun = 0;
  bool longBreak = false;
  std::int64_t secondsAdded = 0;
  // Of the time from `startedAt` to `endedAt`, the seconds the person was away (only watched while
  // they asked to pause focus when away). A focus phase is paused while they are away, so this is
  // time it did not run; a break runs on, so in a break it is part of `secondsRun`.
  std::int64_t secondsAway = 0;
  bool operator==(const PhaseEnded&) const = default;
};

// The next phase of the session began at `at`: running until `endsAt`, or, when the session was
// paused while the bell rang, paused (no end) with all of its `remainingSeconds` left; or it waits
// (no end, `waiting`) for the person to start it, as they asked to start each phase themselves.
struct PhaseStarted {
  std::string sessionId;
  std::int64_t index = 0;
  platform::DateTime at;
  std::optional<platform::DateTime> endsAt;
  std::int64_t remainingSeconds = 0;
  bool waiting = false;
  bool operator==(const PhaseStarted&) const = default;
};

// The session was paused at `at` with `remainingSeconds` left: by the person, or, with `away`,
// by the timer itself as of the moment the person left (`at` may then lie before the record).
struct SessionPaused {
  std::string sessionId;
  std::int64_t index = 0;
  platform::DateTime at;
  std::int64_t remainingSeconds = 0;
  std::optional<AwayReason> away{};
  bool operator==(const SessionPaused&) const = default;
};

// The person left the desk at `at` (which may lie before the record: idleness is known only after
// the time they chose) during phase `index`, for `reason`. Told once per absence, whatever the
// phase; a focus phase it pauses is told just after, as SessionPaused with `away`.
struct PersonLeft {
  std::string sessionId;
  std::int64_t index = 0;
  platform::DateTime at;
  AwayReason reason = AwayReason::idle;
  bool operator==(const PersonLeft&) const = default;
};

// The person came back at `at` after `secondsAway` (over every phase the absence spanned). A focus
// phase paused while they were away stays paused: they choose to resume it, restart it or stop.
struct PersonReturned {
  std::string sessionId;
  std::int64_t index = 0;
  platform::DateTime at;
  std::int64_t secondsAway = 0;
  // Of phase `index` alone, the seconds the person was away so far over all its absences that are
  // over (what its PhaseEnded would tell if it ended now).
  std::int64_t phaseSecondsAway = 0;
  bool operator==(const PersonReturned&) const = default;
};

// The person started phase `index` over at `at` (after coming back to it): it runs its whole
// length again, planned and added, until `endsAt`. The seconds it had run before stay counted in
// the phase's `secondsRun` when it ends; `secondsRunBefore` is how many they were.
struct PhaseRestarted {
  std::string sessionId;
  std::int64_t index = 0;
  platform::DateTime at;
  platform::DateTime endsAt;
  std::int64_t secondsRunBefore = 0;
  bool operator==(const PhaseRestarted&) const = default;
};

struct SessionResumed {
  std::string sessionId;
  std::int64_t index = 0;
  platform::DateTime at;
  platform::DateTime endsAt;
  bool operator==(const SessionResumed&) const = default;
};

// The wall clock was set while the phase ran: its end, and its start with it, now lie where the
// clock puts them (the time left is as it was).
struct PhaseMoved {
  std::string sessionId;
  std::int64_t index = 0;
  platform::DateTime startedAt;
  platform::DateTime endsAt;
  bool operator==(const PhaseMoved&) const = default;
};

// The person gave the current phase `secondsAdded` more at `at`: running, it now ends at `endsAt`;
// paused or waiting, it has `remainingSeconds` left. The later phases move back with it.
struct PhaseExtended {
  std::string sessionId;
  std::int64_t index = 0;
  std::int64_t secondsAdded = 0;
  platform::DateTime at;
  std::optional<platform::DateTime> endsAt;
  std::int64_t remainingSeconds = 0;
  bool operator==(const PhaseExtended&) const = default;
};

// The last phase ran out: the session is complete (and shown so until it is stopped or replaced).
struct SessionCompleted {
  std::string sessionId;
  platform::DateTime at;
  bool operator==(const SessionCompleted&) const = default;
};

// Why a session left the timer.
enum class SessionEndReason { stopped, replaced };

// The session left the timer: stopped (also once complete), or replaced by a new start. A phase
// still under way has ended just before (PhaseEnded).
struct SessionEnded {
  std::string sessionId;
  SessionEndReason reason = SessionEndReason::stopped;
  platform::DateTime at;
  bool operator==(const SessionEnded&) const = default;
};

// A session of an earlier run was taken up again where the clock puts it: at phase `index`, which
// began at `phaseStartedAt`, running until `endsAt`, paused with `remainingSeconds` left (no end),
// or complete. The phases that ran out meanwhile came just before (PhaseEnded, restored).
struct SessionRestored {
  std::string sessionId;
  PhaseList phases;
  std::int64_t index = 0;
  platform::DateTime phaseStartedAt;
  std::optional<platform::DateTime> endsAt;
  std::int64_t remainingSeconds = 0;
  bool completed = false;
  bool operator==(const SessionRestored&) const = default;
};

using SessionRecord = std::variant<SessionStarted, PhaseEnded, PhaseStarted, SessionPaused, SessionResumed,
                                   PhaseMoved, SessionCompleted, SessionEnded, SessionRestored, PhaseExtended,
                                   PersonLeft, PersonReturned, PhaseRestarted>;

// The record's kind and fields, for test messages and logs.
std::string toString(const SessionRecord& record);

}  // namespace kestrow
