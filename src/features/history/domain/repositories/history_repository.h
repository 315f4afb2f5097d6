#pragma once

#include <QDate>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/history/domain/entities/history_problem.h"
#include "features/history/domain/entities/phase_record.h"

namespace kestrow {

// The phases a fix of the record applies to: one phase of a session, by its start as kept, or,
// without a start, every phase of the session.
struct PhaseSelection {
  std::string sessionId;
  std::optional<platform::DateTime> start;
  bool operator==(const PhaseSelection&) const = default;
};

// Where the phases that ended are kept. Called on the thread that made it; every call returns
// (with a problem when the store cannot do what was asked) and none throws, so that the timer goes
// on whatever happens to the file.
//
// Days are local calendar days: a phase belongs to the date its own local clock showed when it
// started (its start plus its start offset), kept with the phase. A phase that runs past midnight
// stays on the day it started; a change of time zone or of daylight saving time never moves a
// phase that was already kept to another day.
class HistoryRepository {
 public:
  virtual ~HistoryRepository() = default;

  // Why the history cannot be kept right now, or nullopt when the last thing tried worked. The
  // problem found on opening stays until an operation succeeds.
  virtual std::optional<HistoryProblem> status() const noexcept = 0;

  // Keeps one phase, all of it or nothing. A phase of the same session and start already kept
  // stays as it is (recording the same phase twice keeps it once).
  virtual std::optional<HistoryProblem> record(const PhaseRecord& phase) noexcept = 0;

  // Every phase whose day is `first` to `last`, both included, oldest start first.
  virtual HistoryResult<std::vector<PhaseRecord>> phasesOnDays(QDate first, QDate last) noexcept = 0;

  // How many days in a row, ending with `last` and going back, each have at least one focus
  // phase that ran out (countsTowardStreak); 0 when `last` has none. With `dayStartSeconds`,
  // days are counted as local_calendar::dayOf counts them from that time of day.
  virtual HistoryResult<std::int64_t> completedFocusDaysEndingOn(QDate last,
                                                                 std::int64_t dayStartSeconds = 0) noexcept = 0;

  // Every phase from the day `first` on (all of them without it), oldest start first: the export.
  virtual HistoryResult<std::vector<PhaseRecord>> phasesSince(std::optional<QDate> first) noexcept = 0;

  // Leaves the selected phases out of every total (the focus, the chart, the streak), or counts
  // them again: they stay kept either way, marked. A problem when none is selected.
  virtual std::optional<HistoryProblem> setLeftOut(const PhaseSelection& phases, bool leftOut) noexcept {
    (void)phases;
    (void)leftOut;
    return HistoryProblem{HistoryProblem::Kind::unavailable, "This history cannot be fixed."};
  }

  // Makes the focus phase of `sessionId` that started at `start` count `secondsThatCount` of its
  // focus (0 to its seconds run; all of them counts it whole again). A problem when there is no
  // such focus phase, or the seconds are out of that range.
  virtual std::optional<HistoryProblem> trimFocus(const std::string& sessionId, platform::DateTime start,
                                                  std::int64_t secondsThatCount) noexcept {
    (void)sessionId;
    (void)start;
    (void)secondsThatCount;
    return HistoryProblem{HistoryProblem::Kind::unavailable, "This history cannot be fixed."};
  }

  // Deletes every phase kept; the one way anything is removed.
  virtual std::optional<HistoryProblem> clear() noexcept = 0;

  // How many phases that ended wait to be kept because the history could not take them yet
  // (status() says why); they are kept, oldest first, as soon as it can.
  virtual std::int64_t waitingPhases() const noexcept = 0;
};

}  // namespace kestrow
