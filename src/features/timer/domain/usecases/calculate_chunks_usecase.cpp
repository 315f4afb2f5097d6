#include "features/timer/domain/usecases/calculate_chunks_usecase.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/error/exceptions.h"
#include "core/utils/int64_math.h"

namespace kestrow {

namespace {

// How many cycles fit into `target` when every `every`-th of them holds a long break, and the
// minutes left after them. Both cycles take time here, so cycles follow one another until one
// does not fit: whole groups first (N - 1 short cycles and a long one), then short cycles of the
// next group, which stop before its long one.
struct FittedCycles {
  std::int64_t cycles = 0;
  std::int64_t leftover = 0;
};

FittedCycles fitCycles(std::int64_t target, std::int64_t shortCycle, std::int64_t longCycle,
                       std::int64_t every) {
  std::int64_t group = 0;
  const bool groupFits = !__builtin_mul_overflow(every - 1, shortCycle, &group) &&
                         !__builtin_add_overflow(group, longCycle, &group);
  // A group longer than any 64-bit value is longer than the target.
  const std::int64_t groups = groupFits ? target / group : 0;
  std::int64_t rest = groupFits ? target % group : target;
  // Within a group's rest only short cycles fit, never all N - 1 and the long one.
  const std::int64_t shortOnes = std::min(rest / shortCycle, every - 1);
  rest -= shortOnes * shortCycle;
  // Each group is at least N minutes long, so groups * N stays within the target.
  return {groups * every + shortOnes, rest};
}

}  // namespace

FocusSession CalculateChunksUseCase::call(std::int64_t totalTargetMinutes, const AppSettings& settings,
                                          const LongBreaks& longBreaks) const {
  const std::int64_t target = totalTargetMinutes;
  if (target <= 0) {
    throw ArgumentError(target, "totalTargetMinutes",
                        "Total target minutes must be greater than zero.");
  }
  const std::int64_t focus = settings.focusDurationMinutes();
  const std::int64_t pause = settings.breakDurationMinutes();

  std::vector<SessionPhase> phases;
  if (pause == 0) {
    // Breaks switched off: the whole target is one focus phase, however long.
    phases.push_back({SessionPhaseType::focus, target});
  } else {
    // Stored settings can hold any values, so the cycle length wraps like any 64-bit sum and a
    // zero cycle is refused rather than divided by.
    const std::int64_t cycle = int64::wrappingAdd(focus, pause);
    std::int64_t fullCycles = int64::wrappingDiv(target, cycle);
    // The target is positive, so the remainder has the sign of the target whatever the sign of
    // the cycle: it is the remainder modulo the cycle's magnitude.
    std::int64_t leftover = int64::wrappingRem(target, cycle);

    // Values outside the preference's range (a hand-edited entry) count as its nearest bound. A
    // long break only takes the place of a break in cycles that take time, long ones too; with
    // cycles of no time or less the plan is as without long breaks (hand-edited settings again).
    const std::int64_t every = std::clamp(longBreaks.every, LongBreaks::fewestEvery, LongBreaks::mostEvery);
    const std::int64_t longPause =
        std::clamp(longBreaks.minutes, LongBreaks::shortestMinutes, LongBreaks::longestMinutes);
    const std::int64_t longCycle = int64::wrappingAdd(focus, longPause);
    const bool withLongBreaks = longBreaks.enabled && cycle > 0 && longCycle > 0;
    if (withLongBreaks) {
      const auto fitted = fitCycles(target, cycle, longCycle, every);
      fullCycles = fitted.cycles;
      leftover = fitted.leftover;
    }

    const std::int64_t cyclePhases = fullCycles > 0 ? fullCycles : 0;
    if (cyclePhases > (maxPhases - 1) / 2) {
      throw SessionTooLongError("A session of " + std::to_string(cyclePhases) +
                                " focus and break cycles has too many phases to plan.");
    }
    phases.reserve(static_cast<std::size_t>(cyclePhases * 2 + 1));
    for (std::int64_t i = 1; i <= cyclePhases; ++i) {
      phases.push_back({SessionPhaseType::focus, focus});
      if (withLongBreaks && i % every == 0) {
        phases.push_back({SessionPhaseType::breakTime, longPause, true});
      } else {
        phases.push_back({SessionPhaseType::breakTime, pause});
      }
    }
    if (leftover > 0) phases.push_back({SessionPhaseType::focus, leftover});
  }
  if (phases.empty()) phases.push_back({SessionPhaseType::focus, target});
  return FocusSession{PhaseList(std::move(phases)), target};
}

AppSettings withSkippedBreaks(const AppSettings& settings, bool skipBreaks) {
  return skipBreaks ? settings.copyWith({.breakDurationMinutes = 0}) : settings;
}

}  // namespace kestrow
