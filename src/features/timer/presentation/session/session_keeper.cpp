/*
 * Mirrors the timer's session into the repository and, at start-up, turns what the repository
 * holds back into a timer state. restore() claims the session, loads it, lets
 * RestoreSessionUseCase work out where it stands by now, and hands the timer one TimerRestored
 * event that is delivered at once. From then on the timer's records arrive through the event
 * queue, and _onRecord() applies each to a copy of _stored, which _store() writes only when
 * something changed. Both paths share _stored, and _heldElsewhere, set by restore(), decides
 * whether writes reach the repository, so restore() has to run before any session is recorded.
 */
#include "features/timer/presentation/session/session_keeper.h"

#include <algorithm>
#include <type_traits>

#include "core/utils/int64_math.h"
#include "features/timer/presentation/bloc/timer_bloc.h"
#include "platform/state/event_queue.h"

namespace kestrow {

namespace {

// Whole seconds from `from` to `to`, 0 when `to` comes first.
std::int64_t secondsFrom(const platform::DateTime& from, const platform::DateTime& to) {
  // Two 64-bit times far apart can differ by more than 64 bits hold, so the subtraction is done in
  // 128. The __extension__ mark keeps pedantic builds from warning about the type.
  __extension__ using Int128 = __int128;
  const Int128 difference =
      (static_cast<Int128>(to.microsecondsSinceEpoch) - from.microsecondsSinceEpoch) / 1'000'000;
  // The division dropped the fraction: 1,999,999 microseconds count as 1 second. A `to` five
  // seconds before `from` gives -5 and is raised to 0.
  return static_cast<std::int64_t>(std::clamp<Int128>(difference, 0, int64::maxValue));
}

// Stored sessions are checked to fit; wrapping keeps even a wrong one defined.
std::int64_t phaseSeconds(const PhaseList& phases, std::int64_t index) {
  // An index outside the list counts as a phase of 0 seconds; a 25-minute phase gives 1500.
  return index >= 0 && index < phases.size() ? int64::wrappingMul(phases[index].durationMinutes, 60) : 0;
}

}  // namespace

SessionKeeper::SessionKeeper(std::shared_ptr<TimerBloc> timer, std::shared_ptr<TimerRepository> repository,
                             std::shared_ptr<const platform::Clock> clock, Report report)
    : _timer(std::move(timer)), _repository(std::move(repository)), _clock(std::move(clock)), _report(std::move(report)) {
  // The files are written on the next turn of the event loop, not inside the record: the
  // completion is told just before its bell rings, and the bell must not wait for a disk.
  _records = _timer->subscribeRecords([this, alive = std::weak_ptr<bool>(_alive)](const SessionRecord& record) {
    // The record is captured by value, because the reference is only good during the callback and
    // the posted call runs later.
    platform::EventQueue::post([this, alive, record] {
      // This has to come before any use of `this`, which may be destroyed by the time the queue
      // gets here; _alive goes with it.
      if (alive.expired()) return;
      _onRecord(record);
    });
  });
}

std::optional<RestoredSession> SessionKeeper::restore() {
  // The claim comes before the load, so that a session another process is running is never taken
  // up here as well.
  const auto claim = _repository->claimSession();
  if (const auto* elsewhere = std::get_if<SessionHeldElsewhere>(&claim)) {
    // From here on _save() and _clear() still keep _stored up to date but leave the repository
    // alone.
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
  // Neither a problem nor a session means nothing is stored: an ordinary first start, with nothing
  // to report.
  const auto* stored = std::get_if<StoredSession>(&read);
  if (stored == nullptr) return std::nullopt;
  const RestoredSession restored = RestoreSessionUseCase().call(*stored, _clock->now());
  // The phases that ran out meanwhile are told by the timer, before the session it takes up.
  std::vector<PhaseEnded> passed;
  // Each phase that ran out becomes a PhaseEnded record with its planned length and what it really
  // ran. A 25-minute phase extended by 300 seconds has 1500 planned and 1800 run.
  for (const auto& phase : restored.passed) {
    const std::int64_t planned = phaseSeconds(stored->phases, phase.index);
    PhaseEnded ended{stored->sessionId, phase.index, stored->phases[phase.index].type, planned,
                     PhaseOutcome::restored, phase.start, phase.end,
                     int64::saturatingAdd(planned, phase.secondsAdded), stored->phases[phase.index].longBreak};
    ended.secondsAdded = phase.secondsAdded;
    // The stored phase keeps what it ran before a restart and its time away.
    if (phase.index == stored->phaseIndex) {
      // Only the stored phase can have run before a restart. With 600 seconds from before, the
      // 1500 of its full run become 2100.
      ended.secondsRun = int64::saturatingAdd(ended.secondsRun, stored->secondsRunBefore);
      // The time away can't exceed the span between the phase's start and end, whatever was
      // stored.
      ended.secondsAway = std::min(stored->secondsAway, secondsFrom(phase.start, phase.end));
    }
    passed.push_back(ended);
  }
  SessionShape shape;
  shape.startPhasesMyself = stored->startPhasesMyself;
  // The session goes on with the sound and notification choices it was stored with; the other
  // fields keep their defaults.
  AppSettings::Fields fields;
  fields.soundEnabled = stored->soundEnabled;
  fields.notificationsEnabled = stored->notificationsEnabled;

  TimerState state;
  state.phases = stored->phases;
  switch (restored.outcome) {
    case RestoredSession::Outcome::nothing:
      // No session is shown, but the phases that passed still have to be told, so the timer gets
      // them along with its initial state. With none passed there is nothing to tell.
      if (!passed.empty()) {
        _timer->add(TimerRestored{TimerState::initial(), AppSettings(fields),
                                  std::make_shared<const RestoredSessionTold>(
                                      RestoredSessionTold{stored->sessionId, stored->phaseStartedAt, passed}),
                                  shape});
        // Delivered before _clear(), so that the timer has told the passed phases before the
        // stored session they came from is removed.
        platform::EventQueue::drain();
      }
      _clear();
      return restored;
    case RestoredSession::Outcome::running:
      state.status = TimerStatus::running;
      state.targetEndTime = restored.endTime;
      break;
    // Covers both a session paused part-way and one waiting for its next phase to be started;
    // `waiting` tells them apart.
    case RestoredSession::Outcome::paused:
      state.status = TimerStatus::paused;
      state.waiting = restored.waiting;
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
  // For a completed session this is only a first value: when phases passed while closed, the start
  // of the last of them replaces it below.
  session.phaseStartedAt = state.status == TimerStatus::completed ? stored->phaseStartedAt : restored.phaseStartedAt;
  // endTime has two meanings: the planned end while running, and the moment of completion once
  // completed.
  session.endTime = state.status == TimerStatus::running ? restored.endTime : restored.completedAt;
  session.remainingSeconds = state.status == TimerStatus::paused ? restored.remainingSeconds : 0;
  session.secondsAdded = state.status == TimerStatus::completed ? 0 : restored.secondsAdded;
  session.waiting = state.waiting;
  if (!restored.passed.empty() && state.status == TimerStatus::completed) {
    session.phaseStartedAt = restored.passed.back().start;
  }
  // What is counted of the stored phase goes with it, and only with it.
  const bool samePhase = restored.passed.empty() && state.status != TimerStatus::completed;
  // Once the session has moved on, these counts belong to a phase already told in `passed`. 120
  // seconds away in phase 2 must not show up again in phase 3.
  if (!samePhase) {
    session.secondsAway = 0;
    session.secondsRunBefore = 0;
  }
  // Dropped first and put back only for the same phase still paused, so a running or waiting
  // session carries no absence.
  session.away.reset();
  if (state.status == TimerStatus::paused && samePhase && stored->away && !state.waiting) {
    // Paused for an absence: it stays so. Not yet back when Kestrow closed, the person is back
    // now that it runs again (they started it, or logged in), and the time until now was away.
    StoredSession::Away away = *stored->away;
    // An absence that already has its return is left alone, so that a further restart doesn't
    // count the closed time again.
    if (!away.backAt) {
      const auto now = _clock->now();
      // Counts from the later of the two: away since 9:58 in a phase begun at 10:00 counts from
      // 10:00.
      const auto& from = away.since.microsecondsSinceEpoch > session.phaseStartedAt.microsecondsSinceEpoch
                             ? away.since
                             : session.phaseStartedAt;
      // Adds to absences already counted, but never beyond the phase's own span. With 300 seconds
      // counted, away since 10:10 and now 10:30, it makes 1500, under the 1800 since a start at
      // 10:00.
      session.secondsAway = std::min(int64::saturatingAdd(session.secondsAway, secondsFrom(from, now)),
                                     secondsFrom(session.phaseStartedAt, now));
      away.backAt = now;
    }
    session.away = away;
    state.awayPause = AwayPause{away.reason, away.since, away.backAt};
  }
  // Set before the timer hears of the session, since _onRecord() drops records whose session id
  // isn't the one in _stored.
  _stored = session;

  RestoredSessionTold told{session.sessionId, session.phaseStartedAt, passed};
  told.secondsAway = session.secondsAway;
  told.secondsRunBefore = session.secondsRunBefore;
  _timer->add(TimerRestored{state, AppSettings(fields), std::make_shared<const RestoredSessionTold>(std::move(told)),
                            shape});
  // Delivered now, so that the first screen already shows the session.
  platform::EventQueue::drain();
  // Written only after the delivery above, so the passed phases are told before the store moves
  // past them. The comparison is with what was loaded, as _stored already equals `session`.
  if (session != *stored) _save(session);
  return restored;
}

std::optional<std::string> SessionKeeper::whileClosedMessage(const RestoredSession& restored,
                                                            const TimerState& now) {
  // `restored` says what passed while closed, and `now` says where the session stands. Two passed
  // phases and a running break give "2 phases passed; your break is on now."
  if (restored.passed.empty() || restored.outcome == RestoredSession::Outcome::nothing) return std::nullopt;
  const auto count = restored.passed.size();
  std::string text = count == 1 ? "1 phase passed" : std::to_string(count) + " phases passed";
  if (now.status == TimerStatus::completed) return text + " and the session is complete.";
  if (now.waiting) {
    return text + (now.currentPhaseIsLongBreak()                           ? "; your long break is ready to start."
                   : now.currentPhaseType() == SessionPhaseType::breakTime ? "; your break is ready to start."
                                                                           : "; your focus phase is ready to start.");
  }
  // Asked before the phase type, so that a long break isn't announced as a plain one.
  if (now.currentPhaseIsLongBreak()) return text + "; your long break is on now.";
  return text + (now.currentPhaseType() == SessionPhaseType::breakTime ? "; your break is on now."
                                                                       : "; your focus phase is on now.");
}

std::string SessionKeeper::heldElsewhereMessage(const SessionHeldElsewhere& elsewhere) {
  const std::string who =
      elsewhere.pid ? "Another Kestrow (process " + std::to_string(*elsewhere.pid) + ")" : "Another Kestrow";
  return who + " keeps your session; sessions started here are not kept when Kestrow closes.";
}

void SessionKeeper::_onRecord(const SessionRecord& record) {
  // The branches are picked at compile time, so each may use fields only its own record has. A
  // record type not named here falls into the general branch, must have a sessionId, and changes
  // nothing of the session itself.
  std::visit(
      [this](const auto& told) {
        using Told = std::decay_t<decltype(told)>;
        if constexpr (std::is_same_v<Told, SessionStarted>) {
          // Starts from an empty session rather than from _stored, so no absence, extension or
          // earlier run is carried over.
          StoredSession next;
          next.sessionId = told.sessionId;
          next.phases = told.phases;
          next.status = StoredSession::Status::running;
          next.phaseIndex = 0;
          next.phaseStartedAt = told.at;
          next.endTime = told.endsAt;
          _store(next);
        } else if constexpr (std::is_same_v<Told, SessionEnded>) {
          // A replaced session is stored over by the one that replaces it, told next.
          if (told.reason == SessionEndReason::stopped && _stored) _clear();
        } else if constexpr (std::is_same_v<Told, PhaseEnded> || std::is_same_v<Told, SessionRestored>) {
          // The history keeps the phases; restore() has stored the session taken up.
        } else {
          // Drops records that come after a stop has cleared the session, or that belong to a
          // session since replaced.
          if (!_stored || _stored->sessionId != told.sessionId) return;
          StoredSession next = *_stored;
          if constexpr (std::is_same_v<Told, PhaseStarted>) {
            next.phaseIndex = told.index;
            next.phaseStartedAt = told.at;
            // A phase told with an end is running; one without stands paused with its remaining
            // seconds, such as 300 for a five-minute break not yet started.
            next.status = told.endsAt ? StoredSession::Status::running : StoredSession::Status::paused;
            next.endTime = told.endsAt;
            next.remainingSeconds = told.endsAt ? 0 : told.remainingSeconds;
            next.secondsAdded = 0;
            next.waiting = told.waiting;
            next.away.reset();
            next.secondsAway = 0;
            next.secondsRunBefore = 0;
          } else if constexpr (std::is_same_v<Told, SessionPaused>) {
            next.status = StoredSession::Status::paused;
            next.endTime.reset();
            next.remainingSeconds = told.remainingSeconds;
            // A pause without an absence sets none; the resume, restart or phase start before it
            // has already cleared any earlier one.
            if (told.away) next.away = StoredSession::Away{*told.away, told.at};
          } else if constexpr (std::is_same_v<Told, SessionResumed>) {
            // A phase that waited begins when the person starts it.
            if (next.waiting) next.phaseStartedAt = told.at;
            next.status = StoredSession::Status::running;
            next.endTime = told.endsAt;
            next.remainingSeconds = 0;
            next.waiting = false;
            next.away.reset();
          } else if constexpr (std::is_same_v<Told, PersonReturned>) {
            // The total belongs to the phase named in the record, so it is not put on another one
            // that has become current.
            if (told.index == next.phaseIndex) next.secondsAway = told.phaseSecondsAway;
            // The first return stands; a later one doesn't move it.
            if (next.away && !next.away->backAt) next.away->backAt = told.at;
          } else if constexpr (std::is_same_v<Told, PhaseRestarted>) {
            next.status = StoredSession::Status::running;
            next.endTime = told.endsAt;
            next.remainingSeconds = 0;
            next.waiting = false;
            next.away.reset();
            // phaseStartedAt and secondsAdded stay as they were: it is still the same phase, and
            // what it ran before the restart is carried here for restore() to add.
            next.secondsRunBefore = told.secondsRunBefore;
          } else if constexpr (std::is_same_v<Told, PhaseMoved>) {
            next.phaseStartedAt = told.startedAt;
            next.endTime = told.endsAt;
          } else if constexpr (std::is_same_v<Told, PhaseExtended>) {
            // Extensions add up: two of 300 seconds are stored as 600. A running phase gets a
            // later end, a paused one more seconds left.
            next.secondsAdded = int64::saturatingAdd(next.secondsAdded, told.secondsAdded);
            if (told.endsAt) {
              next.endTime = told.endsAt;
            } else {
              next.remainingSeconds = told.remainingSeconds;
            }
          } else if constexpr (std::is_same_v<Told, SessionCompleted>) {
            // Completed when it was first told so.
            if (next.status != StoredSession::Status::completed || !next.endTime) next.endTime = told.at;
            // Must follow the check above, which needs the earlier status to tell a first
            // completion from a repeated one.
            next.status = StoredSession::Status::completed;
            next.remainingSeconds = 0;
            next.secondsAdded = 0;
            next.waiting = false;
            next.away.reset();
            next.secondsAway = 0;
            next.secondsRunBefore = 0;
          }
          _store(next);
        }
      },
      record);
}

void SessionKeeper::_store(StoredSession next) {
  // The settings are read from the timer when the record is handled, as the records don't bring
  // them. They are filled in before the comparison, so a changed setting is written with the next
  // record even if nothing else differs.
  next.soundEnabled = _timer->settings().soundEnabled();
  next.notificationsEnabled = _timer->settings().notificationsEnabled();
  next.startPhasesMyself = _timer->shape().startPhasesMyself;
  if (_stored && next == *_stored) return;
  _save(next);
}

void SessionKeeper::_save(const StoredSession& session) {
  if (_beforeStoring) _beforeStoring();
  // Updated whether or not the write succeeds. The whole session is written each time, so the next
  // change also brings what a failed write missed.
  _stored = session;
  if (!_heldElsewhere) _problem(_repository->saveSession(session));
}

void SessionKeeper::_clear() {
  if (_beforeStoring) _beforeStoring();
  _stored.reset();
  if (!_heldElsewhere) _problem(_repository->clearSession());
}

// Reports the first of a run of failures. Fail, fail, success, fail gives two reports, since the
// success resets the flag.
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
