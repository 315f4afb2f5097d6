#include "features/timer/presentation/session/session_keeper.h"

#include <QUuid>

#include "features/timer/presentation/bloc/timer_bloc.h"
#include "platform/state/event_queue.h"

namespace kestrow {

namespace {

std::string newSessionId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }

}  // namespace

SessionKeeper::SessionKeeper(std::shared_ptr<TimerBloc> timer, std::shared_ptr<TimerRepository> repository,
                             std::shared_ptr<const platform::Clock> clock, Report report)
    : _timer(std::move(timer)), _repository(std::move(repository)), _clock(std::move(clock)), _report(std::move(report)) {
  _states = _timer->subscribe([this](const TimerState& state) { _onState(state); });
}

std::optional<RestoredSession> SessionKeeper::restore() {
  const auto read = _repository->loadSession();
  if (const auto* problem = std::get_if<SessionStoreProblem>(&read)) {
    if (_report) _report(problem->message);
    return std::nullopt;
  }
  const auto* stored = std::get_if<StoredSession>(&read);
  if (stored == nullptr) return std::nullopt;
  const RestoredSession restored = RestoreSessionUseCase().call(*stored, _clock->now());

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

void SessionKeeper::_onState(const TimerState& state) {
  if (state.status == TimerStatus::initial) {
    if (_stored) _clear();
    _plan = nullptr;
    return;
  }
  const bool newSession = _plan != &state.phases.items() || !_stored;
  StoredSession next = newSession ? StoredSession{} : *_stored;
  const auto now = _clock->now();
  if (newSession) {
    _plan = &state.phases.items();
    next.sessionId = newSessionId();
    next.phases = state.phases;
    next.phaseIndex = -1;
  }
  if (state.status != TimerStatus::completed && state.currentPhaseIndex != next.phaseIndex) {
    next.phaseStartedAt = now;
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

void SessionKeeper::_save(const StoredSession& session) {
  _stored = session;
  _problem(_repository->saveSession(session));
}

void SessionKeeper::_clear() {
  _stored.reset();
  _problem(_repository->clearSession());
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
