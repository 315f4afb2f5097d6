#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "features/history/data/datasources/waiting_phases_file.h"
#include "features/history/domain/repositories/history_repository.h"
#include "platform/time/timers.h"

namespace kestrow {

// The history, with a place for the phases it cannot take yet: a phase that ends while the
// history is locked by another program, read-only, on a full disk or otherwise refused waits, in
// memory and in `file` (beside the session, written before the session moves past the phase, so
// that a kill loses none), and is written when the history can take it again: in the order the
// phases ended, each once (the history keeps a phase recorded twice once, so a kill between the
// write and the file's update repeats nothing).
//
// While phases wait, a new one waits behind them, and they are tried again at every phase that
// ends and on a timer that backs off from `firstRetry` to `longestRetry`; nothing runs while
// nothing waits. A file or a newer Kestrow's history that cannot be read is not retried by the
// timer (reading it again changes nothing); its phases are tried at the next phase end, and at
// the next start. Clearing the history, once it works, also clears what waits.
//
// Reads go straight to `history`. Problems with the file are said through `report`, once until
// it works again.
class WaitingHistory final : public HistoryRepository {
 public:
  using Report = std::function<void(const std::string&)>;
  static constexpr std::chrono::milliseconds firstRetry{2000};
  static constexpr std::chrono::milliseconds longestRetry{300'000};

  // Takes up what `file` holds and writes it, if the history can take it now.
  WaitingHistory(std::shared_ptr<HistoryRepository> history, WaitingPhasesFile file,
                 std::shared_ptr<platform::Timers> timers, Report report = {});
  WaitingHistory(const WaitingHistory&) = delete;
  WaitingHistory& operator=(const WaitingHistory&) = delete;

  // Called whenever the number of waiting phases changes, as when the timer's retry writes them.
  void setOnChange(std::function<void()> onChange) { _onChange = std::move(onChange); }

  // While phases wait: why they wait (and, when the file could not keep them, that they are held
  // in memory only).
  std::optional<HistoryProblem> status() const noexcept override;
  std::optional<HistoryProblem> record(const PhaseRecord& phase) noexcept override;
  HistoryResult<std::vector<PhaseRecord>> phasesOnDays(QDate first, QDate last) noexcept override;
  HistoryResult<std::int64_t> completedFocusDaysEndingOn(QDate last,
                                                         std::int64_t dayStartSeconds = 0) noexcept override;
  HistoryResult<std::vector<PhaseRecord>> phasesSince(std::optional<QDate> first) noexcept override;
  // Straight to `history`: a phase that still waits is not on the page, so nothing fixes it.
  std::optional<HistoryProblem> setLeftOut(const PhaseSelection& phases, bool leftOut) noexcept override {
    return _history->setLeftOut(phases, leftOut);
  }
  std::optional<HistoryProblem> trimFocus(const std::string& sessionId, platform::DateTime start,
                                          std::int64_t secondsThatCount) noexcept override {
    return _history->trimFocus(sessionId, start, secondsThatCount);
  }
  std::optional<HistoryProblem> clear() noexcept override;
  std::int64_t waitingPhases() const noexcept override;

 private:
  // Writes the waiting phases, oldest first, until the history refuses one; the problem then.
  std::optional<HistoryProblem> _flush();
  // Puts the list of waiting phases in the file.
  void _keep();
  void _arm();
  void _say(const std::optional<std::string>& problem);

  std::shared_ptr<HistoryRepository> _history;
  WaitingPhasesFile _file;
  std::shared_ptr<platform::Timers> _timers;
  Report _report;
  std::function<void()> _onChange;
  std::deque<PhaseRecord> _waiting;
  // Why the first waiting phase was refused.
  HistoryProblem _why{HistoryProblem::Kind::unavailable, ""};
  // The file could not keep the list: why.
  std::optional<std::string> _fileProblem;
  bool _reported = false;
  int _retries = 0;
  std::unique_ptr<platform::Timer> _retry;
};

}  // namespace kestrow
