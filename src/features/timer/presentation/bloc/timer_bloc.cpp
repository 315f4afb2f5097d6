#include "features/timer/presentation/bloc/timer_bloc.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QUuid>

#include "core/utils/int64_math.h"

namespace kestrow {

namespace {

__extension__ using Int128 = __int128;

std::chrono::microseconds saturated(Int128 microseconds) {
  return std::chrono::microseconds(static_cast<std::int64_t>(
      std::clamp<Int128>(microseconds, int64::minValue, int64::maxValue)));
}

std::string newSessionId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }

// Plans are checked to fit; wrapping keeps even a wrong one defined.
std::int64_t phaseSeconds(const PhaseList& phases, std::int64_t index) {
  return index >= 0 && index < phases.size() ? int64::wrappingMul(phases[index].durationMinutes, 60) : 0;
}

// Whether `state` has a phase under way (running or paused), which a stop or a new start cuts short.
bool underWay(const TimerState& state) {
  return state.status == TimerStatus::running || state.status == TimerStatus::paused;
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
  const Int128 moved = static_cast<Int128>(instant.microsecondsSinceEpoch) + to.microsecondsSinceEpoch -
                       from.microsecondsSinceEpoch;
  if (moved < -platform::DateTime::maxMicroseconds || moved > platform::DateTime::maxMicroseconds) return instant;
  return platform::DateTime{static_cast<std::int64_t>(moved), instant.isUtc};
}

// Whole seconds from `from` to `to`, 0 when `to` comes first (a wall clock set back).
std::int64_t secondsFrom(const platform::DateTime& from, const platform::DateTime& to) {
  const Int128 difference =
      (static_cast<Int128>(to.microsecondsSinceEpoch) - from.microsecondsSinceEpoch) / 1'000'000;
  return static_cast<std::int64_t>(std::clamp<Int128>(difference, 0, int64::maxValue));
}

// `instant` less `span`, kept on the calendar.
platform::DateTime before(const platform::DateTime& instant, std::chrono::microseconds span) {
  const Int128 earlier = static_cast<Int128>(instant.microsecondsSinceEpoch) - span.count();
  return platform::DateTime{static_cast<std::int64_t>(std::clamp<Int128>(
                                earlier, -platform::DateTime::maxMicroseconds, platform::DateTime::maxMicroseconds)),
                            instant.isUtc};
}

// What the notice of a focus phase paused for the person's absence says under its title.
constexpr const char* awayNoticeBody = "Your focus phase waits where you left it.";
constexpr const char* resumeActionIdentifier = "resume_after_away_action";
constexpr const char* restartActionIdentifier = "restart_phase_action";
constexpr const char* stopActionIdentifier = "stop_session_action";

// What the first notification of a phase change says of the phase that comes next; when the
// person starts each phase, that it is ready for them.
struct ChangeText {
  std::string title;
  std::string body;
};
ChangeText changeText(const SessionPhase& next, bool waitForPerson) {
  if (next.type == SessionPhaseType::breakTime && next.longBreak) {
    return {"Long break time", waitForPerson ? "Your long break is ready. Start it when you are."
                                             : "Take a long break before your next focus block."};
  }
  if (next.type == SessionPhaseType::breakTime) {
    return {"Break time", waitForPerson ? "Your break is ready. Start it when you are."
                                        : "Take a short break before your next focus block."};
  }
  return {"Focus time",
          waitForPerson ? "Break is over. Start focus when you are ready." : "Break is over. Ready to focus?"};
}

// The word the second notification names the started phase by.
std::string startedWord(const SessionPhase& next) {
  if (next.type != SessionPhaseType::breakTime) return "Focus";
  return next.longBreak ? "Long break" : "Break";
}

}  // namespace

TimerBloc::TimerBloc(std::shared_ptr<CalculateChunksUseCase> calculateChunks,
                     std::shared_ptr<ManageTimerUseCase> manageTimer,
                     std::shared_ptr<NotificationService> notificationService,
                     std::shared_ptr<AudioService> audioService, std::shared_ptr<const platform::Clock> clock,
                     std::shared_ptr<platform::Timers> timers)
    : Bloc(TimerState::initial()),
      _calculateChunks(std::move(calculateChunks)),
      _manageTimer(std::move(manageTimer)),
      _notificationService(std::move(notificationService)),
      _audioService(std::move(audioService)),
      _clock(std::move(clock)),
      _timers(std::move(timers)) {
  on(&TimerBloc::_onTimerStarted);
  on(&TimerBloc::_onTimerPaused);
  on(&TimerBloc::_onTimerResumed);
  on(&TimerBloc::_onTimerStopped);
  on(&TimerBloc::_onTimerTicked);
  on(&TimerBloc::_onTimerRestored);
  on(&TimerBloc::_onTimerSkipped);
  on(&TimerBloc::_onTimerExtended);
  on(&TimerBloc::_onTimerPersonAway);
  on(&TimerBloc::_onTimerPersonBack);
  on(&TimerBloc::_onTimerPhaseRestarted);
  _published = subscribe([this](const TimerState&) { _publishedAt = _clock->monotonic(); });
}

std::optional<PhaseEnded> TimerBloc::_cutShort(const TimerState& state, const platform::DateTime& now,
                                               PhaseOutcome outcome) const {
  if (!underWay(state) || state.currentPhaseIndex < 0 || state.currentPhaseIndex >= state.phases.size()) {
    return std::nullopt;
  }
  const std::int64_t index = state.currentPhaseIndex;
  PhaseEnded ended{_sessionId,
                   index,
                   state.phases[index].type,
                   phaseSeconds(state.phases, index),
                   outcome,
                   _phaseStartedAt,
                   now,
                   int64::saturatingAdd(secondsRunBy(state, now, _clock->monotonic() - _publishedAt),
                                        _secondsRunBefore),
                   state.phases[index].longBreak};
  ended.secondsAdded = _secondsAdded;
  ended.secondsAway = _secondsAwayBy(now);
  return ended;
}

PhaseEnded TimerBloc::_ranOut(const TimerState& state, std::int64_t index, const platform::DateTime& now) const {
  const std::int64_t planned = phaseSeconds(state.phases, index);
  PhaseEnded ended{_sessionId, index, state.phases[index].type, planned, PhaseOutcome::completed,
                   _phaseStartedAt, now,
                   int64::saturatingAdd(int64::saturatingAdd(planned, _secondsAdded), _secondsRunBefore),
                   state.phases[index].longBreak};
  ended.secondsAdded = _secondsAdded;
  ended.secondsAway = _secondsAwayBy(now);
  return ended;
}

std::int64_t TimerBloc::_secondsAwayBy(const platform::DateTime& end) const {
  std::int64_t away = _secondsAway;
  // The absence under way counts from when it began, or from the phase's start when it began in an
  // earlier phase (that phase has its part).
  if (_away) {
    const auto& from = _away->since.microsecondsSinceEpoch > _phaseStartedAt.microsecondsSinceEpoch
                           ? _away->since
                           : _phaseStartedAt;
    away = int64::saturatingAdd(away, secondsFrom(from, end));
  }
  // Never more than the phase's own span.
  return std::min(away, secondsFrom(_phaseStartedAt, end));
}

void TimerBloc::_phaseBegins(const platform::DateTime& at) {
  _phaseStartedAt = at;
  _secondsAdded = 0;
  _secondsRunBefore = 0;
  _secondsAway = 0;
}

bool TimerBloc::canExtend(std::int64_t seconds) const {
  const TimerState& current = state();
  if (!underWay(current) || !current.hasActivePhase()) return false;
  if (seconds < TimerExtended::leastSeconds || seconds > TimerExtended::mostSeconds) return false;
  try {
    int64::checkedAdd(current.currentPhaseTotalSeconds, seconds, "seconds in a phase");
    int64::checkedAdd(_secondsAdded, seconds, "seconds added to a phase");
    const auto now = _clock->now();
    _manageTimer->buildTargetEndTime(int64::checkedAdd(current.remainingSeconds, seconds, "seconds left"), now);
    if (current.status == TimerStatus::running && current.targetEndTime) {
      current.targetEndTime->add(std::chrono::microseconds(int64::secondsToMicroseconds(seconds)));
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TimerBloc::canStart(std::int64_t minutes, const AppSettings& settings, const SessionShape& shape) const {
  try {
    const auto phases = _calculateChunks->call(minutes, settings, shape.longBreaks).phases;
    const auto now = _clock->now();
    for (const auto& phase : phases) {
      _manageTimer->buildTargetEndTime(int64::minutesToSeconds(phase.durationMinutes), now);
    }
    return !phases.empty();
  } catch (const std::exception&) {
    return false;
  }
}

QCoro::Task<> TimerBloc::_onTimerStarted(const TimerStarted& event, platform::Emitter<TimerState>& emit) {
  _settings = event.settings;
  const auto phases = _calculateChunks->call(event.totalTargetMinutes, event.settings, event.shape.longBreaks).phases;
  const auto now = _clock->now();
  const auto monotonic = _clock->monotonic();
  // Every phase must have an end time on the calendar; refuse the session now rather than fail
  // at a phase change hours later.
  for (const auto& phase : phases) {
    _manageTimer->buildTargetEndTime(int64::minutesToSeconds(phase.durationMinutes), now);
  }
  const std::int64_t seconds = int64::minutesToSeconds(phases[0].durationMinutes);
  const auto end = _manageTimer->buildTargetEndTime(seconds, now);

  ++_generation;
  _deadline = _after(monotonic, seconds);
  // A session under way is replaced: its phase ends where the new session starts.
  const TimerState before = emit.state();
  std::vector<SessionRecord> records;
  if (const auto replaced = _cutShort(before, now, PhaseOutcome::replaced)) records.emplace_back(*replaced);
  if (before.status != TimerStatus::initial) {
    records.emplace_back(SessionEnded{_sessionId, SessionEndReason::replaced, now});
  }
  _sessionId = newSessionId();
  _shape = event.shape;
  _phaseBegins(now);
  // Starting a session is the person at the desk.
  _away.reset();
  TimerState started{TimerStatus::running, phases, 0, seconds, seconds, end};
  records.emplace_back(SessionStarted{_sessionId, started.phases, now, end});
  emit(std::move(started));
  for (const auto& record : records) _records.announce(record);
  _startTicker();
  co_return;
}

QCoro::Task<> TimerBloc::_onTimerPaused(const TimerPaused&, platform::Emitter<TimerState>& emit) {
  const auto& state = emit.state();
  if (state.status != TimerStatus::running || !state.targetEndTime) co_return;
  _cancelTicker();
  const auto remaining = std::min(_secondsLeft(_clock->monotonic()), state.remainingSeconds);
  const std::int64_t index = state.currentPhaseIndex;
  emit(state.copyWith({.status = TimerStatus::paused, .remainingSeconds = remaining, .clearTargetEndTime = true}));
  _records.announce(SessionPaused{_sessionId, index, _clock->now(), remaining});
}

QCoro::Task<> TimerBloc::_onTimerResumed(const TimerResumed&, platform::Emitter<TimerState>& emit) {
  const auto& state = emit.state();
  if (state.status != TimerStatus::paused || !state.hasActivePhase()) co_return;
  const auto end = _manageTimer->buildTargetEndTime(state.remainingSeconds, _clock->now());
  _deadline = _after(_clock->monotonic(), state.remainingSeconds);
  const std::int64_t index = state.currentPhaseIndex;
  const auto now = _clock->now();
  // A phase that waited for the person begins when they start it; a pause is part of its phase.
  if (state.waiting) _phaseStartedAt = now;
  emit(state.copyWith({.status = TimerStatus::running,
                       .targetEndTime = end,
                       .waiting = false,
                       .awayPause = std::optional<AwayPause>{}}));
  _records.announce(SessionResumed{_sessionId, index, now, end});
  _startTicker();
}

QCoro::Task<> TimerBloc::_onTimerStopped(const TimerStopped&, platform::Emitter<TimerState>& emit) {
  _cancelTicker();
  ++_generation;
  const TimerState before = emit.state();
  const auto now = _clock->now();
  std::vector<SessionRecord> records;
  if (const auto stopped = _cutShort(before, now, PhaseOutcome::stopped)) records.emplace_back(*stopped);
  if (before.status != TimerStatus::initial) {
    records.emplace_back(SessionEnded{_sessionId, SessionEndReason::stopped, now});
  }
  _away.reset();
  emit(TimerState::initial());
  for (const auto& record : records) _records.announce(record);
  co_return;
}

QCoro::Task<> TimerBloc::_onTimerTicked(const TimerTicked& event, platform::Emitter<TimerState>& emit) {
  const auto& state = emit.state();
  if (state.status != TimerStatus::running || !state.targetEndTime) co_return;
  // This run-out phase is already being advanced.
  if (_advancing == AdvancingPhase{_generation, state.currentPhaseIndex}) co_return;
  const auto previousTick = _lastTick;
  _lastTick = std::max(_lastTick, event.monotonic);
  // A machine that slept without saying so (after hibernation, say) is seen here, before the phase
  // could run out in its sleep: the person was away from the tick before, and is back now.
  if (_pausesWhenAway && !_away && state.currentPhaseType() == SessionPhaseType::focus &&
      event.monotonic - previousTick >= unannouncedSleepGap) {
    const auto slept = event.monotonic - previousTick;
    _personLeft(TimerPersonAway{AwayReason::asleep, before(event.now, slept), previousTick}, emit);
    const auto notice = _personReturned(emit);
    if (notice) co_await _noticeAway(event, *notice);
    if (emit.state().status != TimerStatus::running) co_return;
  }
  const auto remaining = _secondsLeft(event.monotonic);
  if (remaining <= 0) {
    co_await _moveToNextPhaseOrComplete(event, emit);
    co_return;
  }
  // Where the end falls on the wall clock as it is set now. A wall clock set forward or back since
  // the end was placed moves the end with it, by whole seconds or more (smaller differences are
  // the clocks' own drift); the time left stays as the monotonic clock counts it.
  std::optional<platform::DateTime> movedEnd;
  const Int128 left = static_cast<Int128>(_deadline.count()) - event.monotonic.count();
  const Int128 end = static_cast<Int128>(event.now.microsecondsSinceEpoch) + left;
  const Int128 moved = end - state.targetEndTime->microsecondsSinceEpoch;
  if ((moved >= 1'000'000 || moved <= -1'000'000) && end >= -platform::DateTime::maxMicroseconds &&
      end <= platform::DateTime::maxMicroseconds) {
    movedEnd = platform::DateTime{static_cast<std::int64_t>(end), false};
  }
  const std::int64_t index = state.currentPhaseIndex;
  // The phase keeps its place between its start and its end on the clock as it is now set.
  if (movedEnd) _phaseStartedAt = movedBy(_phaseStartedAt, *state.targetEndTime, *movedEnd);
  emit(state.copyWith({.remainingSeconds = std::min(remaining, state.remainingSeconds), .targetEndTime = movedEnd}));
  if (movedEnd) _records.announce(PhaseMoved{_sessionId, index, _phaseStartedAt, *movedEnd});
}

QCoro::Task<> TimerBloc::_onTimerRestored(const TimerRestored& event, platform::Emitter<TimerState>& emit) {
  const auto& restored = event.state;
  // Only a session that stands somewhere is taken up; one that cannot run is not.
  const bool takenUp =
      restored.status != TimerStatus::initial && !restored.phases.empty() &&
      (restored.status == TimerStatus::completed ||
       (restored.hasActivePhase() && (restored.status != TimerStatus::running || restored.targetEndTime)));
  std::vector<SessionRecord> records;
  // A session under way gives way to the one taken up, as it would to a new start.
  const TimerState before = emit.state();
  if (takenUp) {
    const auto now = _clock->now();
    if (const auto replaced = _cutShort(before, now, PhaseOutcome::replaced)) records.emplace_back(*replaced);
    if (before.status != TimerStatus::initial) {
      records.emplace_back(SessionEnded{_sessionId, SessionEndReason::replaced, now});
    }
  }
  // What ran out while Kestrow was closed is told even when nothing is taken up.
  if (event.told) {
    for (const auto& passed : event.told->passed) records.emplace_back(passed);
  }
  if (!takenUp) {
    for (const auto& record : records) _records.announce(record);
    co_return;
  }
  _cancelTicker();
  ++_generation;
  _settings = event.settings;
  _shape = event.shape;
  // What the stored phase runs beyond its plan is what the person added to it.
  _secondsAdded = restored.status == TimerStatus::completed
                      ? 0
                      : std::max<std::int64_t>(int64::saturatingAdd(restored.currentPhaseTotalSeconds,
                                                                    -phaseSeconds(restored.phases,
                                                                                  restored.currentPhaseIndex)),
                                               0);
  if (restored.status == TimerStatus::running) {
    // The stored end, as far from now as the wall clock puts it, but never more than the phase.
    const Int128 left = static_cast<Int128>(restored.targetEndTime->microsecondsSinceEpoch) -
                        _clock->now().microsecondsSinceEpoch;
    const Int128 length = static_cast<Int128>(restored.currentPhaseTotalSeconds) * 1'000'000;
    _deadline = saturated(static_cast<Int128>(_clock->monotonic().count()) +
                          std::clamp<Int128>(left, 0, std::max<Int128>(length, 0)));
  }
  // The session keeps its id across the restart, so that its phases stay one session in the history.
  _sessionId = event.told ? event.told->sessionId : newSessionId();
  _phaseStartedAt = event.told ? event.told->phaseStartedAt : _clock->now();
  _secondsAway = event.told ? std::max<std::int64_t>(event.told->secondsAway, 0) : 0;
  _secondsRunBefore = event.told ? std::max<std::int64_t>(event.told->secondsRunBefore, 0) : 0;
  // Whoever watches the desk tells an absence afresh.
  _away.reset();
  const bool completed = restored.status == TimerStatus::completed;
  emit(restored);
  records.emplace_back(SessionRestored{_sessionId, restored.phases, restored.currentPhaseIndex, _phaseStartedAt,
                                       restored.targetEndTime, completed ? 0 : restored.remainingSeconds, completed});
  for (const auto& record : records) _records.announce(record);
  if (restored.status == TimerStatus::running) _startTicker();
}

QCoro::Task<> TimerBloc::_moveToNextPhaseOrComplete(const TimerTicked& tick, platform::Emitter<TimerState>& emit) {
  const auto generation = _generation;
  const auto superseded = [this, generation] { return _generation != generation; };
  const bool soundEnabled = _settings.soundEnabled();
  const TimerState state = emit.state();
  const std::int64_t index = state.currentPhaseIndex;

  if (index + 1 >= state.phases.size()) {
    _cancelTicker();
    const auto now = _clock->now();
    emit(state.copyWith({.status = TimerStatus::completed,
                         .remainingSeconds = 0,
                         .currentPhaseTotalSeconds = 0,
                         .clearTargetEndTime = true}));
    _records.announce(_ranOut(state, index, now));
    _records.announce(SessionCompleted{_sessionId, now});
    co_await _audioService->playTransitionSound(soundEnabled);
    if (superseded()) co_return;
    co_await _notify(tick, "Focus session complete", "Great work. You have reached your target time.");
    co_return;
  }

  const SessionPhase current = state.phases[index];
  const SessionPhase next = state.phases[index + 1];
  const std::int64_t nextSeconds = int64::minutesToSeconds(next.durationMinutes);
  const auto end = _manageTimer->buildTargetEndTime(nextSeconds, _clock->now());
  const auto nextDeadline = _after(_clock->monotonic(), nextSeconds);

  const AdvancingPhase advancing{generation, index};
  _advancing = advancing;
  struct ClearAdvancing {
    TimerBloc* bloc;
    AdvancingPhase phase;
    ~ClearAdvancing() {
      if (bloc->_advancing == phase) bloc->_advancing.reset();
    }
  } clearAdvancing{this, advancing};

  // The next phase waits for the person: one bell, and the notification says what is ready.
  const bool waitForPerson = _shape.startPhasesMyself;
  co_await _audioService->playTransitionSound(soundEnabled);
  if (superseded()) co_return;
  {
    // Named before the wait, as _notify's own values are: GCC 12 releases the temporaries of a
    // conditional inside a co_await expression twice.
    const auto said = changeText(next, waitForPerson);
    // A phase that waits can be started from the notification that says it is ready.
    std::vector<NotificationService::Action> actions;
    if (waitForPerson) actions = phaseNotificationActions(next.type, true, _steering);
    auto posting = _notify(tick, said.title, said.body, std::move(actions));
    co_await std::move(posting);
  }
  if (superseded()) co_return;

  // The phase that ran out ends, and the next begins, at the instant the timer moves on.
  const auto movedOn = _clock->now();
  const PhaseEnded ranOut = _ranOut(state, index, movedOn);
  _phaseBegins(movedOn);
  const auto& now = emit.state();
  if (now.status == TimerStatus::paused || waitForPerson) {
    // Paused while the bell rang, or waiting for the person: move on, but keep the session paused
    // at the new phase's start.
    _cancelTicker();
    emit(now.copyWith({.status = TimerStatus::paused,
                       .currentPhaseIndex = index + 1,
                       .remainingSeconds = nextSeconds,
                       .currentPhaseTotalSeconds = nextSeconds,
                       .waiting = waitForPerson,
                       .awayPause = std::optional<AwayPause>{},
                       .clearTargetEndTime = true}));
    _records.announce(ranOut);
    _records.announce(PhaseStarted{_sessionId, index + 1, movedOn, std::nullopt, nextSeconds, waitForPerson});
    co_return;
  }
  if (_away && next.type == SessionPhaseType::focus) {
    // A focus phase that begins while the person is still away pauses at its start, and its own
    // announcement waits for them.
    _cancelTicker();
    const AwayReason reason = _away->reason;
    emit(now.copyWith({.status = TimerStatus::paused,
                       .currentPhaseIndex = index + 1,
                       .remainingSeconds = nextSeconds,
                       .currentPhaseTotalSeconds = nextSeconds,
                       .awayPause = AwayPause{reason, movedOn},
                       .clearTargetEndTime = true}));
    _records.announce(ranOut);
    _records.announce(PhaseStarted{_sessionId, index + 1, movedOn, std::nullopt, nextSeconds});
    _records.announce(SessionPaused{_sessionId, index + 1, movedOn, nextSeconds, reason});
    co_return;
  }
  _deadline = nextDeadline;
  _runningSince = movedOn;
  _runningSinceMonotonic = _clock->monotonic();
  _secondsAtRunning = nextSeconds;
  emit(now.copyWith({.status = TimerStatus::running,
                     .currentPhaseIndex = index + 1,
                     .remainingSeconds = nextSeconds,
                     .currentPhaseTotalSeconds = nextSeconds,
                     .targetEndTime = end}));
  _records.announce(ranOut);
  _records.announce(PhaseStarted{_sessionId, index + 1, movedOn, end, nextSeconds});

  if (next.type == current.type) co_return;
  co_await _announceStarted(tick, next, superseded);
}

QCoro::Task<> TimerBloc::_announceStarted(TimerEvent cause, SessionPhase next, std::function<bool()> superseded) {
  const bool soundEnabled = _settings.soundEnabled();
  const std::string word = startedWord(next);
  co_await _audioService->playTransitionSound(soundEnabled);
  if (superseded()) co_return;
  // The phase just started can be skipped or made longer from its notification.
  auto steering = phaseNotificationActions(next.type, false, _steering);
  std::string title = word + " started";
  std::string body = "Your " + word + " phase is now active.";
  auto posting = _notify(std::move(cause), std::move(title), std::move(body), std::move(steering));
  co_await std::move(posting);
}

QCoro::Task<> TimerBloc::_onTimerSkipped(const TimerSkipped& event, platform::Emitter<TimerState>& emit) {
  const TimerState state = emit.state();
  if (!underWay(state) || !state.hasActivePhase()) co_return;
  const std::int64_t index = state.currentPhaseIndex;
  // Run out and already moving on: the skip has nothing left to do.
  if (_advancing == AdvancingPhase{_generation, index}) co_return;
  const auto now = _clock->now();
  const bool last = index + 1 >= state.phases.size();
  const SessionPhase current = state.phases[index];
  const SessionPhase next = last ? current : state.phases[index + 1];
  const std::int64_t nextSeconds = last ? 0 : int64::minutesToSeconds(next.durationMinutes);
  // Built before anything changes: a next phase whose end leaves the calendar refuses the skip.
  const std::optional<platform::DateTime> end =
      last ? std::nullopt : std::optional(_manageTimer->buildTargetEndTime(nextSeconds, now));
  const PhaseEnded skipped = *_cutShort(state, now, PhaseOutcome::skipped);

  // What an earlier change still had to ring or post is said no more: this change is newer.
  const auto generation = ++_generation;
  const auto superseded = [this, generation] { return _generation != generation; };
  const bool soundEnabled = _settings.soundEnabled();
  const TimerEvent cause(event);
  _cancelTicker();
  _phaseBegins(now);
  if (last) {
    emit(state.copyWith({.status = TimerStatus::completed,
                         .remainingSeconds = 0,
                         .currentPhaseTotalSeconds = 0,
                         .waiting = false,
                         .awayPause = std::optional<AwayPause>{},
                         .clearTargetEndTime = true}));
    _records.announce(skipped);
    _records.announce(SessionCompleted{_sessionId, now});
    co_await _audioService->playTransitionSound(soundEnabled);
    if (superseded()) co_return;
    co_await _notify(cause, "Focus session complete", "Great work. You have reached your target time.");
    co_return;
  }

  // The next phase starts at once, running, also from a pause or a wait: the person asked for it.
  _deadline = _after(_clock->monotonic(), nextSeconds);
  emit(state.copyWith({.status = TimerStatus::running,
                       .currentPhaseIndex = index + 1,
                       .remainingSeconds = nextSeconds,
                       .currentPhaseTotalSeconds = nextSeconds,
                       .targetEndTime = end,
                       .waiting = false,
                       .awayPause = std::optional<AwayPause>{}}));
  _records.announce(skipped);
  _records.announce(PhaseStarted{_sessionId, index + 1, now, end, nextSeconds});
  _startTicker();

  // Announced as a phase that ran out is.
  co_await _audioService->playTransitionSound(soundEnabled);
  if (superseded()) co_return;
  const auto said = changeText(next, false);
  co_await _notify(cause, said.title, said.body);
  if (superseded() || next.type == current.type || emit.state().status != TimerStatus::running) co_return;
  co_await _announceStarted(cause, next, superseded);
}

QCoro::Task<> TimerBloc::_onTimerExtended(const TimerExtended& event, platform::Emitter<TimerState>& emit) {
  // canExtend checks every sum and the calendar: past it, none of them can fail.
  if (!canExtend(event.seconds)) co_return;
  const TimerState& state = emit.state();
  const std::int64_t index = state.currentPhaseIndex;
  // Run out and already moving on: there is nothing left to extend.
  if (_advancing == AdvancingPhase{_generation, index}) co_return;
  const auto now = _clock->now();
  const std::int64_t total = int64::checkedAdd(state.currentPhaseTotalSeconds, event.seconds, "seconds in a phase");
  _secondsAdded = int64::checkedAdd(_secondsAdded, event.seconds, "seconds added to a phase");
  if (state.status == TimerStatus::running && state.targetEndTime) {
    const std::int64_t left = int64::checkedAdd(std::min(_secondsLeft(_clock->monotonic()), state.remainingSeconds),
                                                event.seconds, "seconds left");
    const auto end = state.targetEndTime->add(std::chrono::microseconds(int64::secondsToMicroseconds(event.seconds)));
    _deadline = _after(_deadline, event.seconds);
    emit(state.copyWith({.remainingSeconds = left, .currentPhaseTotalSeconds = total, .targetEndTime = end}));
    _records.announce(PhaseExtended{_sessionId, index, event.seconds, now, end, left});
    co_return;
  }
  const std::int64_t left = int64::checkedAdd(state.remainingSeconds, event.seconds, "seconds left");
  emit(state.copyWith({.remainingSeconds = left, .currentPhaseTotalSeconds = total}));
  _records.announce(PhaseExtended{_sessionId, index, event.seconds, now, std::nullopt, left});
}

QCoro::Task<> TimerBloc::_onTimerPersonAway(const TimerPersonAway& event, platform::Emitter<TimerState>& emit) {
  // Told once per absence; outside a phase under way there is nothing to count it against.
  if (_away || !underWay(emit.state()) || !emit.state().hasActivePhase()) co_return;
  _personLeft(event, emit);
}

void TimerBloc::_personLeft(const TimerPersonAway& event, platform::Emitter<TimerState>& emit) {
  const TimerState state = emit.state();
  const std::int64_t index = state.currentPhaseIndex;
  _away = Absence{event.reason, event.since, event.sinceMonotonic};
  const PersonLeft left{_sessionId, index, event.since, event.reason};
  // Only a focus phase that runs pauses; a break, a pause, a wait and a phase whose bell rings
  // (it has run out) go on as they were.
  const bool counting = state.status == TimerStatus::running && state.targetEndTime &&
                        state.currentPhaseType() == SessionPhaseType::focus &&
                        _advancing != AdvancingPhase{_generation, index};
  if (counting) {
    // As of the moment the person left, but never before the phase last began counting (nor
    // after now): what it had left then is what it has left.
    const auto monotonic = _clock->monotonic();
    auto from = event.sinceMonotonic;
    auto at = event.since;
    std::int64_t had = 0;
    if (from < _runningSinceMonotonic) {
      at = _runningSince;
      had = _secondsAtRunning;
    } else {
      if (from > monotonic) {
        from = monotonic;
        at = _clock->now();
      }
      had = _secondsLeft(from);
    }
    const std::int64_t remaining = std::min(had, state.currentPhaseTotalSeconds);
    if (remaining > 0) {
      _cancelTicker();
      emit(state.copyWith({.status = TimerStatus::paused,
                           .remainingSeconds = remaining,
                           .awayPause = AwayPause{event.reason, at},
                           .clearTargetEndTime = true}));
      _records.announce(left);
      _records.announce(SessionPaused{_sessionId, index, at, remaining, event.reason});
      return;
    }
  }
  _records.announce(left);
}

QCoro::Task<> TimerBloc::_onTimerPersonBack(const TimerPersonBack& event, platform::Emitter<TimerState>& emit) {
  const auto notice = _personReturned(emit);
  if (notice) co_await _noticeAway(event, *notice);
}

std::optional<std::string> TimerBloc::_personReturned(platform::Emitter<TimerState>& emit) {
  if (!_away) return std::nullopt;
  const Absence absence = *_away;
  const auto now = _clock->now();
  // This phase's part of the absence is over; an earlier phase's part went with it.
  _secondsAway = _secondsAwayBy(now);
  _away.reset();
  const Int128 micros = static_cast<Int128>(_clock->monotonic().count()) - absence.sinceMonotonic.count();
  const auto secondsAway = static_cast<std::int64_t>(std::clamp<Int128>(micros / 1'000'000, 0, int64::maxValue));
  const TimerState state = emit.state();
  std::optional<std::string> notice;
  if (state.status == TimerStatus::paused && state.awayPause && !state.awayPause->backAt) {
    AwayPause back = *state.awayPause;
    back.backAt = now;
    emit(state.copyWith({.awayPause = back}));
    if (const auto title = awayNotice(emit.state())) notice = title->toStdString();
  }
  _records.announce(PersonReturned{_sessionId, state.currentPhaseIndex, now, secondsAway, _secondsAway});
  return notice;
}

QCoro::Task<> TimerBloc::_noticeAway(TimerEvent cause, std::string title) {
  std::vector<NotificationService::Action> actions;
  if (_steering) {
    // A button does its work only while the phase still waits for the person after this absence:
    // pressed after they chose otherwise (in the window, say), it does nothing.
    const std::weak_ptr<bool> alive = _alive;
    const auto generation = _generation;
    const auto waits = [this, alive, generation] {
      return !alive.expired() && _generation == generation && state().awayPause && state().awayPause->backAt;
    };
    const std::weak_ptr<SessionSteering> steering = _steering;
    actions = {{resumeActionIdentifier, "Resume",
                [this, waits] {
                  if (waits()) add(TimerResumed{});
                }},
               {restartActionIdentifier, "Restart the phase",
                [steering, waits] {
                  if (!waits()) return;
                  if (const auto held = steering.lock()) held->restartPhase();
                }},
               {stopActionIdentifier, "Stop", [this, waits] {
                  if (waits()) add(TimerStopped{});
                }}};
  }
  auto posting = _notify(std::move(cause), std::move(title), awayNoticeBody, std::move(actions));
  co_await std::move(posting);
}

QCoro::Task<> TimerBloc::_onTimerPhaseRestarted(const TimerPhaseRestarted&, platform::Emitter<TimerState>& emit) {
  const TimerState state = emit.state();
  if (!underWay(state) || !state.hasActivePhase() || state.waiting) co_return;
  const std::int64_t index = state.currentPhaseIndex;
  // Run out and already moving on: there is nothing left to restart.
  if (_advancing == AdvancingPhase{_generation, index}) co_return;
  const auto now = _clock->now();
  const std::int64_t total = state.currentPhaseTotalSeconds;
  // Built before anything changes: an end that leaves the calendar refuses the restart.
  const auto end = _manageTimer->buildTargetEndTime(total, now);
  const std::int64_t ran = secondsRunBy(state, now, _clock->monotonic() - _publishedAt);
  _secondsRunBefore = int64::saturatingAdd(_secondsRunBefore, ran);
  _deadline = _after(_clock->monotonic(), total);
  emit(state.copyWith({.status = TimerStatus::running,
                       .remainingSeconds = total,
                       .targetEndTime = end,
                       .awayPause = std::optional<AwayPause>{}}));
  _records.announce(PhaseRestarted{_sessionId, index, now, end, _secondsRunBefore});
  _startTicker();
}

QCoro::Task<> TimerBloc::_notify(TimerEvent cause, std::string title, std::string body,
                                 std::vector<NotificationService::Action> actions) {
  // Built as a named value before the wait: GCC 12 mishandles temporaries that own resources
  // inside a co_await expression and releases them twice.
  std::function<void()> stopSound = [audio = _audioService] {
    [[maybe_unused]] auto stopping = audio->stopSound();
  };
  const bool enabled = _settings.notificationsEnabled();
  std::exception_ptr error;
  try {
    auto posting = _notificationService->showPhaseNotification(std::move(title), std::move(body), enabled,
                                                               std::move(stopSound), std::move(actions));
    co_await std::move(posting);
    co_return;
  } catch (...) {
    error = std::current_exception();
  }
  reportUncaughtError(cause, error);
}

void TimerBloc::_startTicker() {
  _cancelTicker();
  // Every run of the ticker counts from its start: the time it stood still (paused) is no sleep.
  _lastTick = _clock->monotonic();
  _runningSince = _clock->now();
  _runningSinceMonotonic = _lastTick;
  // Every caller has just published the running phase with the seconds it counts down from.
  _secondsAtRunning = state().remainingSeconds;
  _ticker = _timers->periodic(std::chrono::seconds(1),
                              [this] { add(TimerTicked{_clock->now(), _clock->monotonic()}); });
}

// Does nothing before the first start. The handle is kept afterwards, so a ticker that is already
// cancelled can be cancelled again.
void TimerBloc::_cancelTicker() {
  if (_ticker) _ticker->cancel();
}

std::chrono::microseconds TimerBloc::_after(std::chrono::microseconds from, std::int64_t seconds) {
  return saturated(static_cast<Int128>(from.count()) + static_cast<Int128>(seconds) * 1'000'000);
}

std::int64_t TimerBloc::_secondsLeft(std::chrono::microseconds monotonic) const {
  const Int128 left = (static_cast<Int128>(_deadline.count()) - monotonic.count()) / 1'000'000;
  return static_cast<std::int64_t>(std::clamp<Int128>(left, 0, int64::maxValue));
}

}  // namespace kestrow
