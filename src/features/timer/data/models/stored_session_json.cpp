/*
 * Turns a session into JSON text and back, with the reading side trusting nothing it is given.
 * Writing leaves out optional keys at their defaults and those that do not apply to the status.
 * Reading parses the text first, then walks the members in a fixed order, because later checks
 * lean on earlier ones: the index on the phases, the seconds left on the index and the added
 * seconds. The helpers throw at the first thing wrong, and the public function turns that into an
 * error value.
 */
#include "features/timer/data/models/stored_session_json.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <utility>

#include "core/error/exceptions.h"
#include "core/utils/int64_math.h"

namespace kestrow {

namespace {

using Json = nlohmann::ordered_json;

// The reader accepts this number and no other, so raising it makes every file already stored
// unreadable to the new program, which then sets it aside.
constexpr int version = 1;
// Far more than any plan makes (720 minutes in phases of a minute or more), far less than hurts.
constexpr std::size_t mostPhases = 10'000;
// In seconds this is at most 6,000,000, so a phase's own length cannot overflow; only the seconds
// added to it can.
constexpr std::int64_t longestPhaseMinutes = 100'000;
constexpr std::size_t longestId = 128;

// Thrown by the helpers below and caught in storedSessionFromJson, so it does not leave this file.
struct Invalid {
  std::string message;
};

// The reference points into the given object and is good only as long as that object lives.
const Json& member(const Json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end()) throw Invalid{std::string("\"") + name + "\" is missing"};
  return *found;
}

// The highest bound must not be negative: it is cast to unsigned below, where a negative one would
// turn into a huge limit.
std::int64_t integer(const Json& value, const char* name, std::int64_t lowest, std::int64_t highest) {
  std::int64_t number = 0;
  // This test has to come first, as is_number_integer() is true for unsigned numbers as well. A
  // value above the signed range would turn negative in the cast, so it is compared while still
  // unsigned.
  if (value.is_number_unsigned()) {
    const auto unsignedNumber = value.get<std::uint64_t>();
    if (unsignedNumber > static_cast<std::uint64_t>(highest)) {
      throw Invalid{std::string("\"") + name + "\" is out of range"};
    }
    number = static_cast<std::int64_t>(unsignedNumber);
  } else if (value.is_number_integer()) {
    number = value.get<std::int64_t>();
  } else {
    // A number with a fraction or exponent lands here, even 25.0, since the parser keeps it as
    // floating point.
    throw Invalid{std::string("\"") + name + "\" is not a whole number"};
  }
  if (number < lowest || number > highest) throw Invalid{std::string("\"") + name + "\" is out of range"};
  return number;
}

bool truth(const Json& value, const char* name) {
  if (!value.is_boolean()) throw Invalid{std::string("\"") + name + "\" is not true or false"};
  return value.get<bool>();
}

AwayReason awayReason(const Json& value) {
  for (const auto reason : {AwayReason::idle, AwayReason::locked, AwayReason::asleep}) {
    // The writer uses the same toString, so the words in the file match in both directions.
    if (value == toString(reason)) return reason;
  }
  throw Invalid{"\"away\"'s \"reason\" is not idle, locked or asleep"};
}

// The range is checked before the DateTime is built, so a number off the calendar is reported
// under its own name.
platform::DateTime instant(const Json& value, const char* name) {
  const auto microseconds =
      integer(value, name, -platform::DateTime::maxMicroseconds, platform::DateTime::maxMicroseconds);
  return platform::DateTime{microseconds, false};
}

std::int64_t phaseSeconds(const PhaseList& phases, std::int64_t index) {
  return int64::minutesToSeconds(phases[index].durationMinutes);
}

StoredSession read(const Json& json) {
  if (!json.is_object()) throw Invalid{"it is not a JSON object"};
  if (integer(member(json, "version"), "version", 0, int64::maxValue) != version) {
    throw Invalid{"its version is not " + std::to_string(version)};
  }
  StoredSession session;
  const Json& id = member(json, "sessionId");
  // The type is tested first because get_ref throws the JSON library's own exception on anything
  // but a string, and the caller does not catch that around this function. The length is counted
  // in bytes.
  if (!id.is_string() || id.get_ref<const std::string&>().empty() || id.get_ref<const std::string&>().size() > longestId) {
    throw Invalid{"\"sessionId\" is not a short text"};
  }
  session.sessionId = id.get<std::string>();

  const Json& status = member(json, "status");
  if (status == "running") {
    session.status = StoredSession::Status::running;
  } else if (status == "paused") {
    session.status = StoredSession::Status::paused;
  } else if (status == "completed") {
    session.status = StoredSession::Status::completed;
  } else {
    throw Invalid{"\"status\" is not running, paused or completed"};
  }

  const Json& phases = member(json, "phases");
  // Refusing an empty list also keeps the upper bound of the phase index, size minus one, from
  // going below zero.
  if (!phases.is_array() || phases.empty() || phases.size() > mostPhases) {
    throw Invalid{"\"phases\" is not a list of 1 to " + std::to_string(mostPhases) + " phases"};
  }
  std::vector<SessionPhase> plan;
  plan.reserve(phases.size());
  for (const Json& phase : phases) {
    if (!phase.is_object()) throw Invalid{"a phase is not an object"};
    const Json& type = member(phase, "type");
    SessionPhase read;
    if (type == "focus") {
      read.type = SessionPhaseType::focus;
    } else if (type == "breakTime") {
      read.type = SessionPhaseType::breakTime;
    } else {
      throw Invalid{"a phase's \"type\" is not focus or breakTime"};
    }
    read.durationMinutes = integer(member(phase, "minutes"), "minutes", 1, longestPhaseMinutes);
    // Written only for a long break, so a file from before long breaks reads as it always did.
    if (const auto longBreak = phase.find("longBreak"); longBreak != phase.end()) {
      read.longBreak = truth(*longBreak, "longBreak");
      // An explicit false is accepted on a focus phase; only true contradicts its type.
      if (read.longBreak && read.type != SessionPhaseType::breakTime) {
        throw Invalid{"a focus phase is marked \"longBreak\""};
      }
    }
    plan.push_back(read);
  }
  session.phases = PhaseList(std::move(plan));
  // With three phases the index may be 0, 1 or 2. Everything below that looks up the current phase
  // relies on this check.
  session.phaseIndex = integer(member(json, "phaseIndex"), "phaseIndex", 0, session.phases.size() - 1);
  session.phaseStartedAt = instant(member(json, "phaseStartedAt"), "phaseStartedAt");
  session.soundEnabled = truth(member(json, "soundEnabled"), "soundEnabled");
  session.notificationsEnabled = truth(member(json, "notificationsEnabled"), "notificationsEnabled");
  // Written only when they are not at their defaults, so that a session without them is kept in
  // the same file as ever.
  if (const auto found = json.find("startPhasesMyself"); found != json.end()) {
    session.startPhasesMyself = truth(*found, "startPhasesMyself");
  }
  // For a completed session the key is passed over unread, whatever it holds, and the seconds stay
  // 0.
  if (const auto found = json.find("secondsAdded"); found != json.end() && session.status != StoredSession::Status::completed) {
    session.secondsAdded = integer(*found, "secondsAdded", 0, int64::maxValue);
  }
  if (session.status != StoredSession::Status::completed) {
    if (const auto found = json.find("secondsAway"); found != json.end()) {
      session.secondsAway = integer(*found, "secondsAway", 0, int64::maxValue);
    }
    if (const auto found = json.find("secondsRunBefore"); found != json.end()) {
      session.secondsRunBefore = integer(*found, "secondsRunBefore", 0, int64::maxValue);
    }
  }
  // The current phase's length with what was added to it; one that cannot be counted is refused.
  const std::int64_t length =
      int64::checkedAdd(phaseSeconds(session.phases, session.phaseIndex), session.secondsAdded, "seconds in a phase");

  if (session.status == StoredSession::Status::paused) {
    // The bound includes the added time: a 25 minute phase with 300 seconds added may have 0 to
    // 1800 seconds left.
    session.remainingSeconds = integer(member(json, "remainingSeconds"), "remainingSeconds", 0, length);
    if (const auto found = json.find("waiting"); found != json.end()) session.waiting = truth(*found, "waiting");
    if (const auto found = json.find("away"); found != json.end()) {
      if (!found->is_object()) throw Invalid{"\"away\" is not an object"};
      StoredSession::Away away;
      away.reason = awayReason(member(*found, "reason"));
      away.since = instant(member(*found, "since"), "since");
      // Without the key the person counts as still away.
      if (const auto back = found->find("backAt"); back != found->end()) away.backAt = instant(*back, "backAt");
      // A phase that waits to be started has not begun: nothing of it was paused for an absence.
      if (session.waiting) throw Invalid{"a waiting phase is marked \"away\""};
      session.away = away;
    }
    return session;
  }
  session.endTime = instant(member(json, "endTime"), "endTime");
  // The walk starts from the current phase's end, so only the phases after it are added. With
  // phases of 25, 5 and 25 minutes and the first ending at 10:25, it reaches 10:30 and then 10:55.
  if (session.status == StoredSession::Status::running) {
    // Every later phase must end on the calendar too, or the session could not run to its end.
    platform::DateTime end = *session.endTime;
    try {
      for (std::int64_t next = session.phaseIndex + 1; next < session.phases.size(); ++next) {
        end = end.add(std::chrono::microseconds(int64::secondsToMicroseconds(phaseSeconds(session.phases, next))));
      }
    } catch (const platform::DateTimeRangeError&) {
      throw Invalid{"its phases end beyond the calendar"};
    }
  }
  return session;
}

const char* statusName(StoredSession::Status status) {
  switch (status) {
    case StoredSession::Status::running:
      return "running";
    case StoredSession::Status::paused:
      return "paused";
    case StoredSession::Status::completed:
      return "completed";
  }
  return "running";
}

}  // namespace

std::string storedSessionToJson(const StoredSession& session) {
  // The ordered JSON type keeps keys as they are inserted, so the order of these lines is the
  // order in the file.
  Json json;
  json["version"] = version;
  json["sessionId"] = session.sessionId;
  json["status"] = statusName(session.status);
  Json phases = Json::array();
  for (const auto& phase : session.phases) {
    const bool onBreak = phase.type == SessionPhaseType::breakTime;
    Json written = {{"type", onBreak ? "breakTime" : "focus"}, {"minutes", phase.durationMinutes}};
    // The break test matters: the reader refuses a focus phase marked as a long break, so the flag
    // is dropped there.
    if (onBreak && phase.longBreak) written["longBreak"] = true;
    phases.push_back(std::move(written));
  }
  json["phases"] = std::move(phases);
  json["phaseIndex"] = session.phaseIndex;
  json["phaseStartedAt"] = session.phaseStartedAt.microsecondsSinceEpoch;
  // The reader demands remainingSeconds when paused and endTime otherwise, so a running or
  // completed session must carry its end time for the text to be read back.
  if (session.status == StoredSession::Status::paused) {
    json["remainingSeconds"] = session.remainingSeconds;
  } else if (session.endTime) {
    json["endTime"] = session.endTime->microsecondsSinceEpoch;
  }
  json["soundEnabled"] = session.soundEnabled;
  json["notificationsEnabled"] = session.notificationsEnabled;
  if (session.startPhasesMyself) json["startPhasesMyself"] = true;
  if (session.secondsAdded > 0 && session.status != StoredSession::Status::completed) {
    json["secondsAdded"] = session.secondsAdded;
  }
  // Waiting and away are written for a paused session alone, as the reader looks for them only
  // there.
  if (session.waiting && session.status == StoredSession::Status::paused) json["waiting"] = true;
  if (session.status != StoredSession::Status::completed) {
    if (session.secondsAway > 0) json["secondsAway"] = session.secondsAway;
    if (session.secondsRunBefore > 0) json["secondsRunBefore"] = session.secondsRunBefore;
  }
  if (session.away && session.status == StoredSession::Status::paused) {
    Json away = {{"reason", toString(session.away->reason)}, {"since", session.away->since.microsecondsSinceEpoch}};
    if (session.away->backAt) away["backAt"] = session.away->backAt->microsecondsSinceEpoch;
    json["away"] = std::move(away);
  }
  return json.dump() + "\n";
}

std::variant<StoredSession, StoredSessionFormatError> storedSessionFromJson(std::string_view text) {
  Json json;
  try {
    // Parsing has its own try block, since only here are the library's exceptions expected; the
    // checks in read() raise their own.
    json = Json::parse(text);
  } catch (const Json::exception&) {
    return StoredSessionFormatError{"it is not JSON"};
  }
  try {
    return read(json);
  } catch (const Invalid& invalid) {
    return StoredSessionFormatError{invalid.message};
  } catch (const IntegerOverflowError&) {
    return StoredSessionFormatError{"a phase is too long to count in seconds"};
  }
}

}  // namespace kestrow
