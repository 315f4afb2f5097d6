#pragma once

#include <QString>

#include "features/history/data/datasources/history_database.h"
#include "features/history/domain/repositories/history_repository.h"

namespace kestrow {

// The history kept in an SQLite file at `path` (see HistoryDatabase for how it is opened and what
// is never touched). Phases are read back as local instants, as the clock gives them. Opened with
// Access::readOnly it only reads: every write is refused, and an absent or empty file reads as a
// history with no phase (holdsNothing) and stays as it is. Nothing waits here (waitingPhases is
// 0): WaitingHistory keeps what this cannot take.
class HistoryRepositoryImpl final : public HistoryRepository {
 public:
  explicit HistoryRepositoryImpl(QString path, HistoryDatabase::Access access = HistoryDatabase::Access::readWrite);

  // Whether there is no history yet: opened for reading, the file is absent or empty.
  bool holdsNothing() const { return _database.holdsNothing(); }

  std::optional<HistoryProblem> status() const noexcept override;
  std::optional<HistoryProblem> record(const PhaseRecord& phase) noexcept override;
  HistoryResult<std::vector<PhaseRecord>> phasesOnDays(QDate first, QDate last) noexcept override;
  HistoryResult<std::int64_t> completedFocusDaysEndingOn(QDate last,
                                                         std::int64_t dayStartSeconds = 0) noexcept override;
  HistoryResult<std::vector<PhaseRecord>> phasesSince(std::optional<QDate> first) noexcept override;
  std::optional<HistoryProblem> setLeftOut(const PhaseSelection& phases, bool leftOut) noexcept override;
  std::optional<HistoryProblem> trimFocus(const std::string& sessionId, platform::DateTime start,
                                          std::int64_t secondsThatCount) noexcept override;
  std::optional<HistoryProblem> clear() noexcept override;
  std::int64_t waitingPhases() const noexcept override { return 0; }

 private:
  // nullopt when the file can be read, after opening it again if that may help.
  std::optional<HistoryProblem> readable();
  // Keeps what the last operation met for status(): its problem, or, when it worked, nothing; a
  // read that worked leaves a read-only file's problem standing, since only a write can show
  // that the file has become writable, and so the problem that kept an older file from being
  // brought forward.
  std::optional<HistoryProblem> noteWrite(std::optional<HistoryProblem> problem);
  template <typename T>
  HistoryResult<T> noteRead(HistoryResult<T> result);
  // The phases whose start_day lies in [first, last], oldest start first.
  HistoryResult<std::vector<PhaseRecord>> select(std::int64_t firstDay, std::int64_t lastDay);

  HistoryDatabase _database;
  std::optional<HistoryProblem> _status;
};

}  // namespace kestrow
