/*
 * Keeps phases in a plain vector and answers history queries by going through it, so a test can
 * fill `phases` directly. Recording appends, the two edits change matching phases in place, and
 * `clear` empties the list. Writes look at `failure` and then `writeFailure` before they touch the
 * list, so a failed write leaves it as it was.
 */
#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include "features/history/domain/repositories/history_repository.h"
#include "features/history/domain/usecases/local_calendar.h"

namespace kestrow::testing {

// The repository's contract, answered by scanning a list: what the overview reads when every
// query does what it says.
class ListedHistory final : public HistoryRepository {
 public:
  std::vector<PhaseRecord> phases;
  std::optional<HistoryProblem> failure;       // every call fails with it when set
  std::optional<HistoryProblem> writeFailure;  // only writes fail with it, as on a read-only file
  std::int64_t waiting = 0;                    // what waitingPhases says

  std::optional<HistoryProblem> status() const noexcept override { return failure ? failure : writeFailure; }
  std::optional<HistoryProblem> record(const PhaseRecord& phase) noexcept override {
    if (failure) return failure;
    if (writeFailure) return writeFailure;
    phases.push_back(phase);
    return std::nullopt;
  }
  HistoryResult<std::vector<PhaseRecord>> phasesOnDays(QDate first, QDate last) noexcept override {
    if (failure) return *failure;
    std::vector<PhaseRecord> found;
    for (const auto& phase : phases) {
      const QDate day = local_calendar::dayOf(phase);
      // Both end days are included; the matches are sorted by start afterwards because `phases`
      // may be in any order.
      if (day >= first && day <= last) found.push_back(phase);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
      return a.start.microsecondsSinceEpoch < b.start.microsecondsSinceEpoch;
    });
    return found;
  }
  HistoryResult<std::int64_t> completedFocusDaysEndingOn(QDate last, std::int64_t dayStartSeconds) noexcept override {
    if (failure) return *failure;
    std::int64_t days = 0;
    // Walks back a day at a time from `last` and stops at the first day without a phase that
    // counts: with such days on the 5th, 4th and 2nd, ending on the 5th gives 2 and ending on the
    // 3rd gives 0.
    while (std::any_of(phases.begin(), phases.end(), [&](const PhaseRecord& phase) {
      return countsTowardStreak(phase) && local_calendar::dayOf(phase, dayStartSeconds) == last.addDays(-days);
    })) {
      ++days;
    }
    return days;
  }
  HistoryResult<std::vector<PhaseRecord>> phasesSince(std::optional<QDate>) noexcept override {
    if (failure) return *failure;
    // The date is not looked at: the whole list comes back, in the order it is stored.
    return phases;
  }
  std::optional<HistoryProblem> setLeftOut(const PhaseSelection& selected, bool leftOut) noexcept override {
    if (failure) return failure;
    if (writeFailure) return writeFailure;
    bool found = false;
    for (auto& phase : phases) {
      // Without a start the whole session is marked; with one, only its phase that began then.
      if (phase.sessionId != selected.sessionId || (selected.start && phase.start != *selected.start)) continue;
      phase.leftOut = leftOut;
      found = true;
    }
    if (!found) return HistoryProblem{HistoryProblem::Kind::invalidRecord, "No such phase."};
    return std::nullopt;
  }
  std::optional<HistoryProblem> trimFocus(const std::string& sessionId, platform::DateTime start,
                                          std::int64_t secondsThatCount) noexcept override {
    if (failure) return failure;
    if (writeFailure) return writeFailure;
    for (auto& phase : phases) {
      if (phase.sessionId != sessionId || phase.start != start || phase.type != SessionPhaseType::focus) continue;
      // With 1500 seconds run, 1200 that count give 300 trimmed; 1500 undoes an earlier trim, and
      // 1501 ends in the error below.
      if (secondsThatCount < 0 || secondsThatCount > phase.secondsRun) break;
      phase.secondsTrimmed = phase.secondsRun - secondsThatCount;
      return std::nullopt;
    }
    return HistoryProblem{HistoryProblem::Kind::invalidRecord, "No such focus phase."};
  }
  std::optional<HistoryProblem> clear() noexcept override {
    if (failure) return failure;
    if (writeFailure) return writeFailure;
    phases.clear();
    return std::nullopt;
  }
  // Answers from its own field, whatever `failure` and `phases` hold.
  std::int64_t waitingPhases() const noexcept override { return waiting; }
};

}  // namespace kestrow::testing
