#include "features/timer/presentation/session/session_keeper.h"

#include <QTimeZone>
#include <QUuid>

#include <algorithm>

#include "core/utils/int64_math.h"
#include "features/history/domain/usecases/local_calendar.h"
#include "features/timer/domain/usecases/manage_timer_usecase.h"
#include "features/timer/presentation/bloc/timer_bloc.h"
#include "platform/state/event_queue.h"

namespace kestrow {

namespace {

std::string newSessionId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }

// Plans and stored sessions are checked to fit; wrapping keeps even a wrong one defined.
std::int64_t phaseSeconds(const PhaseList& phases, std::int64_t index) {
  return index >= 0 && index < phases.size() ? int64::wrappingMul(phases[index].durationMinutes, 60) : 0;
}

// How long the current phase of `state` has counted down by `now`, `since` after `state` was
// published.
std::int64_t secondsRunBy(const TimerState& state, const platform::DateTime& now, std::chrono::microseconds since) {
  std::int64_t remaining = state.remainingSeconds;
  if (state.status == TimerStatus::running && state.targetEndTime) {
    // The end on the wall clock tells what has gone since the state, to the second; but the wall
    // clock may have been set meanwhile, so it is believed only within the time that has passed
    // (whole seconds up: the state's seconds left were taken down to whole seconds).
    const std::int64_t passed = std::chrono::ceil<std::chrono::seconds>(std::max(since, since.zero())).count();
    const std::int64_t byWall = ManageTimerUseCase().calculateRemainingSeconds(now, *state.targetEndTime);
    remaining = std::clamp(byWall, int64::saturatingAdd(remaining, -passed), remaining);
  }
  return std::clamp<std::int64_t>(int64::wrappingSub(state.currentPhaseTotalSeconds, remaining), 0,
                                  state.currentPhaseTotalSeconds);
}

// `instant` moved by the difference from `from` to `to`, or left as it is when that leaves the
// calendar.
platform::DateTime movedBy(const platform::DateTime& instant, const platform::DateTime& from,
                           const platform::DateTime& to) {
  __extension__ using Int128 = __int128;
  const Int128 moved = static_cast<Int128>(instant.microsecondsSinceEpoch) + to.microsecondsSinceEpoch -
                       from.microsecondsSinceEpoch;
  if (moved < -platform::DateTime::maxMicroseconds || moved > platform::DateTime::maxMicroseconds) return instant;
  return platform::DateTime{static_cast<std::int64_t>(moved), instant.isUtc};
}

}  // namespace

SessionKeeper::SessionKeeper(std::shared_ptr<TimerBloc> timer, std::shared_ptr<TimerRepository> repository,
                             std::shared_ptr<const platform::Clock> clock, Report report)
    : _timer(std::move(timer)), _repository(std::move(repository)), _clock(std::move(clock)), _report(std::move(report)) {
  // The files are written on the next turn of the event loop, not inside the publication: the
  // completion is published just before its bell rings, and the bell must not wait for a disk.
  _states = _timer->subscribe([this, alive = std::weak_ptr<bool>(_alive)](const TimerState& state) {
    // A tick of a running phase changes only the seconds left, which nothing kept holds: it is
    // noted for a phase cut short later, and costs no turn of the event loop.
    if (_pending == 0 && _isTick(state)) {
      _last = state;
      _lastSeen = _clock->monotonic();
      return;
    }
    ++_pending;
    platform::EventQueue::post([this, alive, state, now = _clock->now(), seen = _clock->monotonic()] {
      if (alive.expired()) return;
      --_pending;
      _onState(state, now, seen);
    });
  });
}

bool SessionKeeper::_isTick(const TimerState& state) const {
  return state.status == TimerStatus::running && _last.status == TimerStatus::running &&
         &state.phases.items() == &_last.phases.items() && state.currentPhaseIndex == _last.currentPhaseIndex &&
         state.targetEndTime == _last.targetEndTime && state.currentPhaseTotalSeconds == _last.currentPhaseTotalSeconds;
}

void SessionKeeper::expectHistory(std::function<std::shared_ptr<HistoryRepository>()> open) {
  _openHistory = std::move(open);
}

void SessionKeeper::setHistory(std::shared_ptr<HistoryRepository> history) {
  _openHistory = nullptr;
  _history = std::move(history);
  for (const auto& phase : std::exchange(_unrecorded, {})) _record(phase);
}

void SessionKeeper::_beforeStoring() {
  // Phases that ended wait for the history; were the session stored past them first, a kill
  // before the history came would lose them for good. So the history is opened now, early.
  if (_unrecorded.empty() || !_openHistory) return;
  auto open = std::exchange(_openHistory, nullptr);
  setHistory(open());
}

std::optional<RestoredSession> SessionKeeper::restore() {
  const auto claim = _repository->claimSession();
  if (const auto* elsewhere = std::get_if<SessionHeldElsewhere>(&claim)) {
    _heldElsewhere = *elsewhere;
    if (_report) _report(elsewhere->message);
    return std::nullopt;
  }
  // Not knowing whether another one keeps it, this one keeps it as well as it can.
  if (const auto* problem = std::get_if<SessionStoreProblem>(&claim); problem && _report) _report(problem->message);
  const auto read = _repository->loadSession();
  if (const auto* problem = std::get_if<SessionStoreProblem>(&read)) {
    if (_report) _report(problem->message);
    return std::nullopt;
  }
  const auto* stored = std::get_if<StoredSession>(&read);
  if (stored == nullptr) return std::nullopt;
  const RestoredSession restored = RestoreSessionUseCase().call(*stored, _clock->now());
  for (const auto& phase : restored.passed) {
    const std::int64_t planned = phaseSeconds(stored->phases, phase.index);
    _record(PhaseRecord{stored->sessionId, stored->phases[phase.index].type, planned, phase.start, 0, phase.end, 0,
                        planned, PhaseOutcome::restored});
  }

  TimerState state;
  state.phases = stored->phases;
  switch (restored.outcome) {
    case RestoredSession::Outcome::nothing:
      _clear();
      return restored;
    case RestoredSession::Outcome::running:
      state.status = TimerStatus::running;
      state.targetEndTime = restored.endTime;
      break;
    case RestoredSession::Outcome::paused:
      state.status = TimerStatus::paused;
      break;
    case RestoredSession::Outcome::completed:
      state.status = TimerStatus::completed;
      break;
  }
  if (state.status == TimerStatus::completed) {
    // As a session that completes while Kestrow runs leaves it: at its last phase, nothing left.
    state.currentPhaseIndex = stored->phases.size() - 1;
  } else {
    state.currentPhaseIndex = restored.phaseIndex;
    state.remainingSeconds = restored.remainingSeconds;
    state.currentPhaseTotalSeconds = restored.phaseSeconds;
  }

  // The restored state is this keeper's session: the same id, the phase's own start.
  StoredSession session = *stored;
  session.status = state.status == TimerStatus::running   ? StoredSession::Status::running
                   : state.status == TimerStatus::paused ? StoredSession::Status::paused
                                                         : StoredSession::Status::completed;
  session.phaseIndex = state.currentPhaseIndex;
  session.phaseStartedAt = state.status == TimerStatus::completed ? stored->phaseStartedAt : restored.phaseStartedAt;
  session.endTime = state.status == TimerStatus::running ? restored.endTime : restored.completedAt;
  session.remainingSeconds = state.status == TimerStatus::paused ? restored.remainingSeconds : 0;
  if (!restored.passed.empty() && state.status == TimerStatus::completed) {
    session.phaseStartedAt = restored.passed.back().start;
  }
  _plan = &state.phases.items();
  _stored = session;

  AppSettings::Fields fields;
  fields.soundEnabled = stored->soundEnabled;
  fields.notificationsEnabled = stored->notificationsEnabled;
  _timer->add(TimerRestored{state, AppSettings(fields)});
  // Delivered now, so that the first screen already shows the session.
  platform::EventQueue::drain();
  if (session != *stored) _save(session);
  return restored;
}

std::optional<std::string> SessionKeeper::whileClosedMessage(const RestoredSession& restored,
                                                            const TimerState& now) {
  if (restored.passed.empty() || restored.outcome == RestoredSession::Outcome::nothing) return std::nullopt;
  const auto count = restored.passed.size();
  std::string text = count == 1 ? "1 phase passed" : std::to_string(count) + " phases passed";
  if (now.status == TimerStatus::completed) return text + " and the session is complete.";
  return text + (now.currentPhaseType() == SessionPhaseType::breakTime ? "; your break is on now."
                                                                       : "; your focus phase is on now.");
}

std::string SessionKeeper::heldElsewhereMessage(const SessionHeldElsewhere& elsewhere) {
  const std::string who =
      elsewhere.pid ? "Another Kestrow (process " + std::to_string(*elsewhere.pid) + ")" : "Another Kestrow";
  return who + " keeps your session; sessions started here are not kept when Kestrow closes.";
}

void SessionKeeper::_onState(const TimerState& state, const platform::DateTime& now,
                             std::chrono::microseconds seen) {
  const TimerState last = std::exchange(_last, state);
  const auto sinceLast = seen - std::exchange(_lastSeen, seen);
  const bool underWay = _stored && _stored->status != StoredSession::Status::completed;
  if (state.status == TimerStatus::initial) {
    if (underWay) _recordCurrent(PhaseOutcome::stopped, now, secondsRunBy(last, now, sinceLast));
    if (_stored) _clear();
    _plan = nullptr;
    return;
  }
  const bool newSession = _plan != &state.phases.items() || !_stored;
  if (newSession && underWay) _recordCurrent(PhaseOutcome::replaced, now, secondsRunBy(last, now, sinceLast));
  if (!newSession && underWay &&
      (state.currentPhaseIndex != _stored->phaseIndex || state.status == TimerStatus::completed)) {
    // Ran out when the tick saw it so: the next phase starts at that same instant, so the two
    // records meet end to start. The planned end would not do: the tick that ends a phase comes
    // within its last second (the seconds left are counted down to whole seconds), before it.
    _recordCurrent(PhaseOutcome::completed, now, phaseSeconds(_stored->phases, _stored->phaseIndex));
  }

  StoredSession next = newSession ? StoredSession{} : *_stored;
  if (newSession) {
    _plan = &state.phases.items();
    next.sessionId = newSessionId();
    next.phases = state.phases;
    next.phaseIndex = -1;
  }
  if (state.status != TimerStatus::completed && state.currentPhaseIndex != next.phaseIndex) {
    next.phaseStartedAt = now;
  } else if (!newSession && state.status == TimerStatus::running && next.status == StoredSession::Status::running &&
             state.targetEndTime && next.endTime && *state.targetEndTime != *next.endTime) {
    // The wall clock was set while the phase ran, and its end moved with it: so does its start, so
    // that the phase keeps its place between them on the clock as it is now set.
    next.phaseStartedAt = movedBy(next.phaseStartedAt, *next.endTime, *state.targetEndTime);
  }
  next.phaseIndex = state.currentPhaseIndex;
  next.soundEnabled = _timer->settings().soundEnabled();
  next.notificationsEnabled = _timer->settings().notificationsEnabled();
  next.remainingSeconds = 0;
  switch (state.status) {
    case TimerStatus::running:
      next.status = StoredSession::Status::running;
      next.endTime = state.targetEndTime;
      break;
    case TimerStatus::paused:
      next.status = StoredSession::Status::paused;
      next.endTime.reset();
      next.remainingSeconds = state.remainingSeconds;
      break;
    case TimerStatus::completed:
      // Completed when it was first seen so.
      if (next.status != StoredSession::Status::completed || !next.endTime) next.endTime = now;
      next.status = StoredSession::Status::completed;
      break;
    case TimerStatus::initial:
      break;
  }
  // The ticks of a running phase change nothing kept.
  if (_stored && next == *_stored) return;
  _save(next);
}

void SessionKeeper::_recordCurrent(PhaseOutcome outcome, platform::DateTime end, std::int64_t secondsRun) {
  const auto& kept = *_stored;
  if (kept.phaseIndex < 0 || kept.phaseIndex >= kept.phases.size()) return;
  _record(PhaseRecord{kept.sessionId, kept.phases[kept.phaseIndex].type, phaseSeconds(kept.phases, kept.phaseIndex),
                      kept.phaseStartedAt, 0, end, 0, secondsRun, outcome});
}

void SessionKeeper::_record(const PhaseRecord& phase) {
  PhaseRecord withOffsets = phase;
  if (phase.end.microsecondsSinceEpoch < phase.start.microsecondsSinceEpoch) {
    // A wall clock set back after the phase began, and before its end was placed again, puts the
    // end first; a record never ends before it starts, so the start is counted back from the end.
    try {
      withOffsets.start = phase.end.add(-std::chrono::seconds(std::clamp<std::int64_t>(phase.secondsRun, 0, 1LL << 40)));
    } catch (const platform::DateTimeRangeError&) {
      withOffsets.start = phase.end;
    }
  }
  const QTimeZone zone = QTimeZone::systemTimeZone();
  withOffsets.startOffsetSeconds = local_calendar::utcOffsetAt(phase.start, zone);
  withOffsets.endOffsetSeconds = local_calendar::utcOffsetAt(phase.end, zone);
  if (!_history) {
    _unrecorded.push_back(withOffsets);
    return;
  }
  const auto problem = _history->record(withOffsets);
  if (!problem) {
    _historyReported = false;
    return;
  }
  // The history page says what is wrong; stderr hears it once.
  if (_historyReported) return;
  _historyReported = true;
  if (_report) _report(problem->message);
}

void SessionKeeper::_save(const StoredSession& session) {
  _beforeStoring();
  _stored = session;
  if (!_heldElsewhere) _problem(_repository->saveSession(session));
}

void SessionKeeper::_clear() {
  _beforeStoring();
  _stored.reset();
  if (!_heldElsewhere) _problem(_repository->clearSession());
}

void SessionKeeper::_problem(const std::optional<SessionStoreProblem>& problem) {
  if (!problem) {
    _reported = false;
    return;
  }
  if (_reported) return;
  _reported = true;
  if (_report) _report(problem->message);
}

}  // namespace kestrow
