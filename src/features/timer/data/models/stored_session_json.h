#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "features/timer/domain/entities/stored_session.h"

namespace kestrow {

// What is wrong with a stored session's text, in a sentence.
struct StoredSessionFormatError {
  std::string message;
};

// The session file's text: one JSON object, its instants in microseconds since the epoch.
//   {"version":1,"sessionId":"…","status":"running"|"paused"|"completed",
//    "phases":[{"type":"focus"|"breakTime","minutes":25},…],"phaseIndex":0,
//    (a long break's phase also has "longBreak":true; no other phase has the key)
//    "phaseStartedAt":…,"endTime":… (running, completed),"remainingSeconds":… (paused),
//    "soundEnabled":true,"notificationsEnabled":true}
std::string storedSessionToJson(const StoredSession& session);

// Reads the text back, checking every member: types, ranges, an index inside the plan, and every
// phase end the plan can still reach on the calendar. Anything else is the error, never a guess.
std::variant<StoredSession, StoredSessionFormatError> storedSessionFromJson(std::string_view text);

}  // namespace kestrow
