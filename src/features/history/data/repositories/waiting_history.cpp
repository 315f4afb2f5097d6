#include "features/history/data/repositories/waiting_history.h"

#include <algorithm>
#include <vector>

namespace kestrow {
namespace {

using Kind = HistoryProblem::Kind;

// Whether the history may take the phase later without anyone reading the file anew: a damaged
// file or a newer Kestrow's is not checked again by the timer.
bool mayPassByItself(Kind kind) { return kind != Kind::corrupt && kind != Kind::newerVersion; }

}  // namespace

WaitingHistory::WaitingHistory(std::shared_ptr<HistoryRepository> history, WaitingPhasesFile file,
                               std::shared_ptr<platform::Timers> timers, Report report)
    : _history(std::move(history)), _file(std::move(file)), _timers(std::move(timers)), _report(std::move(report)) {
  auto loaded = _file.load();
  _say(loaded.problem);
  _waiting.assign(loaded.phases.begin(), loaded.phases.end());
  if (!_waiting.empty()) _flush();
}

std::optional<HistoryProblem> WaitingHistory::status() const noexcept {
  if (_waiting.empty()) return _history->status();
  HistoryProblem why = _why;
  if (_fileProblem) {
    why.message += "; the waiting phases are held in memory only, since " + *_fileProblem;
  }
  return why;
}

std::optional<HistoryProblem> WaitingHistory::record(const PhaseRecord& phase) noexcept {
  // A phase that makes no sense never will: the history refuses it, and it does not wait.
  if (whyInvalid(phase)) return _history->record(phase);
  if (_waiting.empty()) {
    auto problem = _history->record(phase);
    if (!problem || problem->kind == Kind::invalidRecord) return problem;
    _waiting.push_back(phase);
    _why = *problem;
    _keep();
    _arm();
    if (_onChange) _onChange();
    return problem;
  }
  // Behind the phases that already wait, and written after them.
  _waiting.push_back(phase);
  _keep();
  const auto problem = _flush();
  if (_onChange) _onChange();
  return problem;
}

std::optional<HistoryProblem> WaitingHistory::_flush() {
  std::optional<HistoryProblem> problem;
  std::size_t written = 0;
  while (!_waiting.empty()) {
    problem = _history->record(_waiting.front());
    if (problem && problem->kind != Kind::invalidRecord) break;
    problem.reset();
    _waiting.pop_front();
    ++written;
  }
  if (written > 0) _keep();
  if (_waiting.empty()) {
    _retry.reset();
    _retries = 0;
  } else {
    _why = *problem;
    _arm();
  }
  return problem;
}

void WaitingHistory::_keep() {
  const std::vector<PhaseRecord> phases(_waiting.begin(), _waiting.end());
  _fileProblem = _file.save(phases);
  _say(_fileProblem);
}

void WaitingHistory::_arm() {
  if (_waiting.empty() || !_timers || !mayPassByItself(_why.kind)) {
    _retry.reset();
    return;
  }
  // A timer already set stays: a phase that ends meanwhile has just been tried anyway.
  if (_retry && _retry->isActive()) return;
  auto delay = firstRetry;
  for (int n = 0; n < _retries && delay < longestRetry; ++n) delay *= 2;
  delay = std::min(delay, longestRetry);
  ++_retries;
  _retry = _timers->oneShot(delay, [this] {
    const auto before = _waiting.size();
    _flush();
    if (_waiting.size() != before && _onChange) _onChange();
  });
}

void WaitingHistory::_say(const std::optional<std::string>& problem) {
  if (!problem) {
    _reported = false;
    return;
  }
  if (_reported) return;
  _reported = true;
  if (_report) _report(*problem);
}

HistoryResult<std::vector<PhaseRecord>> WaitingHistory::phasesOnDays(QDate first, QDate last) noexcept {
  return _history->phasesOnDays(first, last);
}

HistoryResult<std::int64_t> WaitingHistory::completedFocusDaysEndingOn(QDate last,
                                                                     std::int64_t dayStartSeconds) noexcept {
  return _history->completedFocusDaysEndingOn(last, dayStartSeconds);
}

HistoryResult<std::vector<PhaseRecord>> WaitingHistory::phasesSince(std::optional<QDate> first) noexcept {
  return _history->phasesSince(first);
}

std::optional<HistoryProblem> WaitingHistory::clear() noexcept {
  auto problem = _history->clear();
  if (problem || _waiting.empty()) return problem;
  // Every phase kept is gone, as asked; those that waited to be kept go with them.
  _waiting.clear();
  _keep();
  _retry.reset();
  _retries = 0;
  if (_onChange) _onChange();
  return problem;
}

std::int64_t WaitingHistory::waitingPhases() const noexcept { return static_cast<std::int64_t>(_waiting.size()); }

}  // namespace kestrow
