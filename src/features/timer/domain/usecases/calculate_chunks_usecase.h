#pragma once

#include <cstdint>

#include "features/settings/domain/entities/app_settings.h"
#include "features/settings/domain/entities/preferences.h"
#include "features/timer/domain/entities/focus_session.h"

namespace kestrow {

// Splits a target of whole minutes into alternating focus and break phases.
class CalculateChunksUseCase {
 public:
  // The most phases a plan may hold. Targets come from a field clamped to 12 hours, which plans
  // at most 1,441 phases; the limit only keeps an absurd target from exhausting memory.
  static constexpr std::int64_t maxPhases = 1'000'000;

  // Throws ArgumentError for a target below 1, IntegerDivisionByZeroError when focus and break
  // add up to zero with breaks on, and SessionTooLongError beyond `maxPhases`.
  // `longBreaks`, when enabled, makes every N-th break of the plan a long one (`longBreak`, of
  // its minutes): cycles still fill the target while they fit, a cycle with a long break being
  // focus and the long break, and the rest is one focus phase, so the minutes add up to the
  // target. Off, or with breaks of 0 minutes, the plan is the one without them.
  FocusSession call(std::int64_t totalTargetMinutes, const AppSettings& settings,
                    const LongBreaks& longBreaks = {}) const;
};

// The settings a session runs with: as they are, or with breaks of 0 minutes (one focus phase)
// when the user skips them.
AppSettings withSkippedBreaks(const AppSettings& settings, bool skipBreaks);

}  // namespace kestrow
