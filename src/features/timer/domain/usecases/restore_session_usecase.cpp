/*
 * Works out where a stored session stands at a given instant, reading no clock and keeping no
 * state. The entry point wraps a helper that rejects a phase index outside the plan, settles
 * completed and paused sessions directly, and walks a running one forward from its stored end,
 * phase by phase. Each new end is chained from the previous one, so the result depends on the plan
 * and not on when the walk happens.
 */
#include "features/timer/domain/usecases/restore_session_usecase.h"

#include <algorithm>

#include "core/error/exceptions.h"
#include "core/utils/int64_math.h"

namespace kestrow {

namespace {

using Outcome = RestoredSession::Outcome;

// The index must lie within the plan; restore checks the stored one and leaves its loop before the
// count is reached.
std::int64_t secondsOf(const StoredSession& stored, std::int64_t index) {
  return int64::minutesToSeconds(stored.phases[index].durationMinutes);
}

platform::DateTime plus(const platform::DateTime& instant, std::int64_t seconds) {
  return instant.add(std::chrono::microseconds(int64::secondsToMicroseconds(seconds)));
}

// Whole seconds from `from` to `to`, never below 0 and never above `cap`.
std::int64_t secondsBetween(const platform::DateTime& from, const platform::DateTime& to, std::int64_t cap) {
  __extension__ using Int128 = __int128;
  const Int128 difference = (static_cast<Int128>(to.microsecondsSinceEpoch) - from.microsecondsSinceEpoch) / 1'000'000;
  // The division above truncates, so 1.9 seconds left count as 1; the clamp needs a cap of at
  // least 0.
  return static_cast<std::int64_t>(std::clamp<Int128>(difference, 0, cap));
}

// The end and the passed phases are filled in even when the outcome is nothing. With an end at
// 10:00, 10:59 still gives completed and 11:00 gives nothing.
RestoredSession completedAt(const platform::DateTime& end, const platform::DateTime& now,
                            std::vector<PassedPhase> passed) {
  RestoredSession restored;
  restored.completedAt = end;
  restored.passed = std::move(passed);
  // A clock set back to before the end still shows the completed session.
  const bool recent = now.microsecondsSinceEpoch <
                      end.add(std::chrono::duration_cast<std::chrono::microseconds>(
                                  RestoreSessionUseCase::completedShownFor))
                          .microsecondsSinceEpoch;
  restored.outcome = recent ? Outcome::completed : Outcome::nothing;
  return restored;
}

RestoredSession restore(const StoredSession& stored, const platform::DateTime& now) {
  const std::int64_t count = stored.phases.size();
  const std::int64_t index = stored.phaseIndex;
  if (index < 0 || index >= count) return {};

  if (stored.status == StoredSession::Status::completed) {
    // Without a stored end, the start of the phase stands in for it.
    return completedAt(stored.endTime.value_or(stored.phaseStartedAt), now, {});
  }

  const std::int64_t added = std::max<std::int64_t>(stored.secondsAdded, 0);
  RestoredSession restored;
  restored.phaseIndex = index;
  restored.phaseSeconds = int64::checkedAdd(secondsOf(stored, index), added, "seconds in a phase");
  restored.secondsAdded = added;
  restored.phaseStartedAt = stored.phaseStartedAt;
  if (stored.status == StoredSession::Status::paused) {
    restored.outcome = Outcome::paused;
    restored.waiting = stored.waiting;
    // A planned 1,500 seconds with 300 added allows at most 1,800 left.
    restored.remainingSeconds = std::clamp<std::int64_t>(stored.remainingSeconds, 0, restored.phaseSeconds);
    return restored;
  }

  if (!stored.endTime) return {};
  platform::DateTime end = *stored.endTime;
  platform::DateTime start = stored.phaseStartedAt;
  std::int64_t current = index;
  std::vector<PassedPhase> passed;
  // Each phase that ended before now passed; the next one began at its end, or waits there for
  // the person.
  while (end.microsecondsSinceEpoch <= now.microsecondsSinceEpoch) {
    // An end exactly at now counts as passed, and only the stored phase carries added seconds.
    passed.push_back({current, start, end, current == index ? added : 0});
    if (++current == count) return completedAt(end, now, std::move(passed));
    if (stored.startPhasesMyself) {
      restored.outcome = Outcome::paused;
      restored.waiting = true;
      restored.phaseIndex = current;
      restored.phaseSeconds = secondsOf(stored, current);
      restored.secondsAdded = 0;
      restored.remainingSeconds = restored.phaseSeconds;
      restored.phaseStartedAt = end;
      restored.passed = std::move(passed);
      return restored;
    }
    start = end;
    // With phases of 25, 5 and 25 minutes, a stored end of 10:00 and now 10:10, the break passes
    // at 10:05 and the third phase runs to 10:30.
    end = plus(end, secondsOf(stored, current));
  }
  const std::int64_t length = current == index ? restored.phaseSeconds : secondsOf(stored, current);
  restored.outcome = Outcome::running;
  restored.phaseIndex = current;
  restored.phaseSeconds = length;
  restored.secondsAdded = current == index ? added : 0;
  restored.phaseStartedAt = start;
  restored.passed = std::move(passed);
  restored.remainingSeconds = secondsBetween(now, end, length);
  // A clock set back: the end moves back with it, so no more than the phase is left.
  const platform::DateTime latest = plus(now, length);
  // Keeps the end in step with the capped seconds: a 25-minute phase whose stored end is 40
  // minutes ahead ends 25 minutes from now.
  restored.endTime = end.microsecondsSinceEpoch < latest.microsecondsSinceEpoch ? end : latest;
  return restored;
}

}  // namespace

RestoredSession RestoreSessionUseCase::call(const StoredSession& stored, const platform::DateTime& now) const {
  try {
    return restore(stored, now);
  } catch (const platform::DateTimeRangeError&) {
  } catch (const IntegerOverflowError&) {
  }
  // Phases whose ends leave the calendar cannot be placed: there is nothing to take up.
  return {};
}

}  // namespace kestrow
