#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/session/session_record.h"
#include "features/history/domain/entities/phase_record.h"
#include "features/history/domain/repositories/history_repository.h"

namespace kestrow {

// Keeps every phase the timer tells has ended (PhaseEnded): run out (completed), cut short by a
// stop (stopped), by a new start (replaced) or by the person skipping it (skipped), or run out
// while Kestrow was closed (restored, at its planned times), each with the local UTC offsets of
// its start and end, whether it was a long break and what the person extended it by.
//
// A phase is written on the next turn of the event loop, not inside the timer's record: the
// completion is told just before its bell rings, and the bell must not wait for a disk. Phases that
// end before the history is there wait for it. A history that cannot take a phase is reported once,
// through `report`, until one is taken again.
class PhaseRecorder {
 public:
  using Report = std::function<void(const std::string&)>;

  explicit PhaseRecorder(Report report);
  PhaseRecorder(const PhaseRecorder&) = delete;
  PhaseRecorder& operator=(const PhaseRecorder&) = delete;

  // What the timer tells; all but the phases that ended are left to others.
  void take(const SessionRecord& record);

  // Where the phases are kept from now on; those that wait for it are kept now. Opening a long
  // history takes a moment, so it comes once the window is up.
  void setHistory(std::shared_ptr<HistoryRepository> history);
  // Says how to open the history before it is set: should the session have to be stored past a
  // phase that ended before then (beforeStoring), the history is opened at once.
  void expectHistory(std::function<std::shared_ptr<HistoryRepository>()> open);
  // Keeps every phase told so far, opening the history if it is expected and not there yet:
  // called before the session is stored past them.
  void beforeStoring();

 private:
  void _flush();
  void _record(const PhaseRecord& phase);

  Report _report;
  std::shared_ptr<HistoryRepository> _history;
  std::function<std::shared_ptr<HistoryRepository>()> _openHistory;
  bool _historyReported = false;
  // Told and not yet kept, oldest first.
  std::vector<PhaseRecord> _waiting;
  bool _flushPosted = false;
  // Gone with the recorder, so that a write posted just before it went does nothing.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace kestrow
