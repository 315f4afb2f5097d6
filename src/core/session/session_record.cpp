/*
 * Renders a session record as one line of text. toString passes the variant to std::visit, which
 * picks the Describe overload for the kind it holds, and that overload joins the record's own
 * fields. Nothing is kept between calls, so a line depends on its record alone.
 */
#include "core/session/session_record.h"

namespace kestrow {

namespace {

// Writes "none" for a missing instant, so that a phase without an end still has a word in that
// place.
std::string at(const std::optional<platform::DateTime>& instant) {
  return instant ? instant->toString() : std::string("none");
}

// std::visit needs an overload for each alternative of SessionRecord: a kind added there without
// one here does not compile.
struct Describe {
  std::string operator()(const SessionStarted& r) const {
    return "SessionStarted(" + r.sessionId + ", " + std::to_string(r.phases.size()) + " phases, " +
           r.at.toString() + " to " + r.endsAt.toString() + ")";
  }
  // The time added and the time away appear only when they are not zero. A 1500 s phase extended
  // by 300 s and run to its end reads "run 1800 of 1500 s, 300 s added)". Each choice has its own
  // parentheses because + binds tighter than ?:, and the last one closes the line either way.
  std::string operator()(const PhaseEnded& r) const {
    return "PhaseEnded(" + r.sessionId + ", #" + std::to_string(r.index) + " " + toString(r.type) + ", " +
           toString(r.outcome) + ", " + r.startedAt.toString() + " to " + r.endedAt.toString() + ", run " +
           std::to_string(r.secondsRun) + " of " + std::to_string(r.plannedSeconds) + " s" +
           (r.secondsAdded != 0 ? ", " + std::to_string(r.secondsAdded) + " s added" : std::string()) +
           (r.secondsAway != 0 ? ", " + std::to_string(r.secondsAway) + " s away" : std::string()) +
           (r.longBreak ? ", long)" : ")");
  }
  // A paused phase and a waiting one both read "to none"; the "waiting" at the end tells them
  // apart.
  std::string operator()(const PhaseStarted& r) const {
    return "PhaseStarted(" + r.sessionId + ", #" + std::to_string(r.index) + ", " + r.at.toString() + " to " +
           at(r.endsAt) + ", " + std::to_string(r.remainingSeconds) + " s left" + (r.waiting ? ", waiting)" : ")");
  }
  std::string operator()(const PhaseExtended& r) const {
    return "PhaseExtended(" + r.sessionId + ", #" + std::to_string(r.index) + ", " +
           std::to_string(r.secondsAdded) + " s added at " + r.at.toString() + ", to " + at(r.endsAt) + ", " +
           std::to_string(r.remainingSeconds) + " s left)";
  }
  // `away` is read only when it is set; without it the line closes right after the seconds left.
  std::string operator()(const SessionPaused& r) const {
    return "SessionPaused(" + r.sessionId + ", #" + std::to_string(r.index) + ", " + r.at.toString() + ", " +
           std::to_string(r.remainingSeconds) + " s left" + (r.away ? ", away " + toString(*r.away) + ")" : ")");
  }
  std::string operator()(const PersonLeft& r) const {
    return "PersonLeft(" + r.sessionId + ", #" + std::to_string(r.index) + ", " + r.at.toString() + ", " +
           toString(r.reason) + ")";
  }
  // Gives the length of the whole absence; `phaseSecondsAway` is not written, so two records that
  // differ only there read alike.
  std::string operator()(const PersonReturned& r) const {
    return "PersonReturned(" + r.sessionId + ", #" + std::to_string(r.index) + ", " + r.at.toString() + ", " +
           std::to_string(r.secondsAway) + " s away)";
  }
  std::string operator()(const PhaseRestarted& r) const {
    return "PhaseRestarted(" + r.sessionId + ", #" + std::to_string(r.index) + ", " + r.at.toString() +
           " to " + r.endsAt.toString() + ", " + std::to_string(r.secondsRunBefore) + " s run before)";
  }
  std::string operator()(const SessionResumed& r) const {
    return "SessionResumed(" + r.sessionId + ", #" + std::to_string(r.index) + ", " + r.at.toString() +
           " to " + r.endsAt.toString() + ")";
  }
  std::string operator()(const PhaseMoved& r) const {
    return "PhaseMoved(" + r.sessionId + ", #" + std::to_string(r.index) + ", " + r.startedAt.toString() +
           " to " + r.endsAt.toString() + ")";
  }
  std::string operator()(const SessionCompleted& r) const {
    return "SessionCompleted(" + r.sessionId + ", " + r.at.toString() + ")";
  }
  // A two-way choice: a reason other than `stopped` reads "replaced", so a new reason needs its
  // own word here.
  std::string operator()(const SessionEnded& r) const {
    return "SessionEnded(" + r.sessionId + ", " +
           (r.reason == SessionEndReason::stopped ? std::string("stopped") : std::string("replaced")) + ", " +
           r.at.toString() + ")";
  }
  std::string operator()(const SessionRestored& r) const {
    return "SessionRestored(" + r.sessionId + ", #" + std::to_string(r.index) + " of " +
           std::to_string(r.phases.size()) + ", from " + r.phaseStartedAt.toString() + " to " + at(r.endsAt) +
           ", " + std::to_string(r.remainingSeconds) + " s left" + (r.completed ? ", completed)" : ")");
  }
};

}  // namespace

std::string toString(AwayReason reason) {
  switch (reason) {
    case AwayReason::idle:
      return "idle";
    case AwayReason::locked:
      return "locked";
    case AwayReason::asleep:
      return "asleep";
  }
  // A value outside the three reasons keeps its number, as "<5>", instead of passing for one of
  // them.
  return "<" + std::to_string(static_cast<int>(reason)) + ">";
}

std::string toString(const SessionRecord& record) { return std::visit(Describe{}, record); }

}  // namespace kestrow
