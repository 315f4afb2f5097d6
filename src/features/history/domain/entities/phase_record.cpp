/*
 * Checks, measures and describes a single phase record, with no state kept between calls.
 * whyInvalid names the first rule a record breaks, while the two focus functions work on a
 * record's values without asking whether it passed. countsTowardStreak leans on
 * countedFocusSeconds for trimmed phases, so a change to how trimming is counted also moves the
 * streak.
 */
#include "features/history/domain/entities/phase_record.h"

#include <algorithm>

namespace kestrow {

std::optional<std::string> whyInvalid(const PhaseRecord& phase) {
  if (phase.sessionId.empty()) return "A phase needs the id of its session.";
  if (phase.type != SessionPhaseType::focus && phase.type != SessionPhaseType::breakTime) {
    return "Only focus and break phases are kept, not " + toString(phase.type) + ".";
  }
  // An outcome is known when its text parses back, so a new outcome must be added to both
  // conversions or its phases are refused here.
  if (!phaseOutcomeFromString(toString(phase.outcome))) {
    return "The outcome " + toString(phase.outcome) + " is not one a phase can have.";
  }
  if (phase.plannedSeconds < 0) return "The planned seconds cannot be negative.";
  if (phase.secondsRun < 0) return "The seconds run cannot be negative.";
  if (phase.secondsAdded < 0) return "The seconds added cannot be negative.";
  if (phase.longBreak && phase.type != SessionPhaseType::breakTime) return "Only a break can be a long break.";
  if (phase.secondsAway < 0) return "The seconds away cannot be negative.";
  // Relies on secondsRun having been found non-negative above. With 1500 seconds run, a trim of
  // 1500 passes and 1501 is refused.
  if (phase.secondsTrimmed < 0 || phase.secondsTrimmed > phase.secondsRun) {
    return "A phase is trimmed by 0 to its seconds run, not " + std::to_string(phase.secondsTrimmed) + ".";
  }
  if (phase.secondsTrimmed != 0 && phase.type != SessionPhaseType::focus) return "Only focus can be trimmed.";
  for (const std::int32_t offset : {phase.startOffsetSeconds, phase.endOffsetSeconds}) {
    // Both ends are allowed: 64800 passes, 64801 does not.
    if (offset < -maxUtcOffsetSeconds || offset > maxUtcOffsetSeconds) {
      return "The UTC offset " + std::to_string(offset) + " s is beyond 18 hours.";
    }
  }
  return std::nullopt;
}

bool countsTowardStreak(const PhaseRecord& phase) {
  // An untrimmed phase counts even with 0 seconds run; a trimmed one must have something left. Of
  // 1500 seconds, a trim of 1200 leaves 300 and counts, a trim of 1500 does not.
  return phase.type == SessionPhaseType::focus && !phase.leftOut &&
         (phase.secondsTrimmed == 0 || countedFocusSeconds(phase) > 0) &&
         (phase.outcome == PhaseOutcome::completed || phase.outcome == PhaseOutcome::restored);
}

std::int64_t countedFocusSeconds(const PhaseRecord& phase) {
  // Returning early for secondsRun of 0 or less also keeps the clamp below valid, since its upper
  // bound must not be under its lower one.
  if (phase.type != SessionPhaseType::focus || phase.leftOut || phase.secondsRun <= 0) return 0;
  // Both within [0, secondsRun] after the clamp, so the difference cannot overflow.
  return phase.secondsRun - std::clamp<std::int64_t>(phase.secondsTrimmed, 0, phase.secondsRun);
}

// Flags and extra seconds appear only when set, so a plain phase gives a short line.
std::string toString(const PhaseRecord& phase) {
  return "PhaseRecord(" + phase.sessionId + ", " + toString(phase.type) + ", planned " +
         std::to_string(phase.plannedSeconds) + " s, " + phase.start.toString() + " (" +
         std::to_string(phase.startOffsetSeconds) + " s) to " + phase.end.toString() + " (" +
         std::to_string(phase.endOffsetSeconds) + " s), run " + std::to_string(phase.secondsRun) + " s, " +
         toString(phase.outcome) + (phase.longBreak ? ", long break" : "") +
         (phase.secondsAdded != 0 ? ", added " + std::to_string(phase.secondsAdded) + " s" : "") +
         (phase.secondsAway != 0 ? ", away " + std::to_string(phase.secondsAway) + " s" : "") +
         (phase.leftOut ? ", left out" : "") +
         (phase.secondsTrimmed != 0 ? ", trimmed " + std::to_string(phase.secondsTrimmed) + " s" : "") + ")";
}

}  // namespace kestrow
