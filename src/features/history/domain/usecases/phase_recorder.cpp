#include "features/history/domain/usecases/phase_recorder.h"

#include <QTimeZone>

#include <algorithm>
#include <chrono>
#include <utility>

#include "features/history/domain/usecases/local_calendar.h"
#include "platform/state/event_queue.h"

namespace kestrow {

namespace {

PhaseRecord withOffsets(const PhaseEnded& ended) {
  PhaseRecord phase{.sessionId = ended.sessionId,
                    .type = ended.type,
                    .plannedSeconds = ended.plannedSeconds,
                    .start = ended.startedAt,
                    .startOffsetSeconds = 0,
                    .end = ended.endedAt,
                    .endOffsetSeconds = 0,
                    .secondsRun = ended.secondsRun,
                    .outcome = ended.outcome,
                    .longBreak = ended.longBreak,
                    .secondsAdded = ended.secondsAdded,
                    .secondsAway = std::max<std::int64_t>(ended.secondsAway, 0)};
  if (phase.end.microsecondsSinceEpoch < phase.start.microsecondsSinceEpoch) {
    // A wall clock set back after the phase began, and before its end was placed again, puts the
    // end first; a record never ends before it starts, so the start is counted back from the end.
    try {
      phase.start =
          phase.end.add(-std::chrono::seconds(std::clamp<std::int64_t>(phase.secondsRun, 0, 1LL << 40)));
    } catch (const platform::DateTimeRangeError&) {
      phase.start = phase.end;
    }
  }
  const QTimeZone zone = QTimeZone::systemTimeZone();
  phase.startOffsetSeconds = local_calendar::utcOffsetAt(ended.startedAt, zone);
  phase.endOffsetSeconds = local_calendar::utcOffsetAt(ended.endedAt, zone);
  return phase;
}

}  // namespace

PhaseRecorder::PhaseRecorder(Report report) : _report(std::move(report)) {}

void PhaseRecorder::take(const SessionRecord& record) {
  const auto* ended = std::get_if<PhaseEnded>(&record);
  if (ended == nullptr) return;
  _waiting.push_back(withOffsets(*ended));
  if (std::exchange(_flushPosted, true)) return;
  platform::EventQueue::post([this, alive = std::weak_ptr<bool>(_alive)] {
    if (alive.expired()) return;
    _flushPosted = false;
    _flush();
  });
}

void PhaseRecorder::expectHistory(std::function<std::shared_ptr<HistoryRepository>()> open) {
  _openHistory = std::move(open);
}

void PhaseRecorder::setHistory(std::shared_ptr<HistoryRepository> history) {
  _openHistory = nullptr;
  _history = std::move(history);
  _flush();
}

void PhaseRecorder::beforeStoring() {
  // Phases that ended wait for the history; were the session stored past them first, a kill
  // before the history came would lose them for good. So the history is opened now, early.
  if (!_waiting.empty() && !_history && _openHistory) {
    auto open = std::exchange(_openHistory, nullptr);
    setHistory(open());
    return;
  }
  _flush();
}

void PhaseRecorder::_flush() {
  if (!_history) return;
  for (const auto& phase : std::exchange(_waiting, {})) _record(phase);
}

void PhaseRecorder::_record(const PhaseRecord& phase) {
  const auto problem = _history->record(phase);
  if (!problem) {
    _historyReported = false;
    return;
  }
  // The history page says what is wrong; stderr hears it once.
  if (_historyReported) return;
  _historyReported = true;
  if (_report) _report(problem->message);
}

}  // namespace kestrow
