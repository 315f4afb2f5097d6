#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/services/audio_service.h"
#include "core/services/notification_service.h"
#include "core/session/session_record.h"
#include "features/settings/domain/entities/app_settings.h"
#include "features/timer/domain/usecases/calculate_chunks_usecase.h"
#include "features/timer/domain/usecases/manage_timer_usecase.h"
#include "features/timer/presentation/bloc/timer_event.h"
#include "features/timer/presentation/bloc/timer_state.h"
#include "features/timer/presentation/steering/session_steering.h"
#include "platform/state/announcer.h"
#include "platform/state/bloc.h"
#include "platform/time/clock.h"
#include "platform/time/timers.h"

namespace kestrow {

// Runs one session at a time: plans it, counts each phase down with a one-second ticker, and at
// every phase change rings the bell and posts the notifications.
//
// The countdown runs on the monotonic clock, which nobody sets: a wall clock set forward or back
// leaves the time left as it was, and only moves the phase's end on the wall clock (the end the
// state shows and the session file keeps) to where it now falls. Time the machine slept or the
// process stood still counts, so a phase that ran out meanwhile ends at the next tick; the next
// phase starts then, whatever else ran out meanwhile.
//
// While a run-out phase is being advanced (the bell and the notifications are awaited, each no
// longer than its service's wait limit), the session can change under it. Those overlaps are settled here:
// - the phase is advanced once: ticks that arrive meanwhile are ignored;
// - a stop or a new start wins: the advance publishes and posts nothing more;
// - a pause wins too: the advance moves to the next phase but leaves it paused (its full
//   length, no end time, no ticker) and skips the second bell and notification;
// - a skip wins over an earlier change whose bell or notifications are still pending: that one
//   says nothing more; a skip or an extension of a phase that has run out and is being advanced
//   does nothing (the phase is over and the next one is on its way).
//
// A session shaped to start each phase by the person waits at every phase's end: one bell, one
// notification naming the next phase, and the next phase paused at its full length with `waiting`
// set until they resume it. A skip starts the next phase at once all the same: the skip is the
// person saying so.
//
// Beside its states it tells what happened to the session (session_record.h), each once and in
// order, right after the state it led to: whoever keeps something of a session follows those.
//
// Time away from the desk, as whoever watches the desk tells it (TimerPersonAway, TimerPersonBack):
// a running focus phase pauses as of the moment the person left, so the time away is not counted;
// a break, a pause, a wait or a bell that rings goes on as it was, and only the absence is told. A
// focus phase that starts while the person is still away pauses at its start. Back, a focus phase
// paused for their absence stays paused and a notification says so, with "Resume", "Restart the
// phase" and "Stop". Every phase that ends tells how many of its seconds the person was away.
class TimerBloc final : public platform::Bloc<TimerEvent, TimerState> {
 public:
  TimerBloc(std::shared_ptr<CalculateChunksUseCase> calculateChunks,
            std::shared_ptr<ManageTimerUseCase> manageTimer,
            std::shared_ptr<NotificationService> notificationService,
            std::shared_ptr<AudioService> audioService,
            std::shared_ptr<const platform::Clock> clock, std::shared_ptr<platform::Timers> timers);

  // Whether a session of `minutes` with `settings` can start now: the planner takes it, and every
  // phase's end falls on the calendar from now. A start it refuses does nothing but complain on
  // stderr, so whoever starts one asks first and says why to the person.
  bool canStart(std::int64_t minutes, const AppSettings& settings, const SessionShape& shape = {}) const;

  // Whether the current phase can be given `seconds` more now: a phase is under way, `seconds` is
  // from TimerExtended::leastSeconds to mostSeconds, and the phase's new end falls on the calendar.
  bool canExtend(std::int64_t seconds) const;

  // The settings the current session runs with.
  const AppSettings& settings() const { return _settings; }
  // The shape the current session took from the preferences when it started.
  const SessionShape& shape() const { return _shape; }
  // The bell this machine rings, for the controls that silence it.
  const std::shared_ptr<AudioService>& audioService() const { return _audioService; }

  // What skips, extends and starts this timer's phases for the controls that offer it (the
  // window's, the status icon's, the phase notification's buttons); without one they offer
  // nothing of it. The steering must not own this timer (it would keep it for ever).
  void setSteering(std::shared_ptr<SessionSteering> steering) { _steering = std::move(steering); }
  const std::shared_ptr<SessionSteering>& steering() const { return _steering; }

  // Whether the person asked to pause focus when away (off by default). On, a tick that comes a
  // minute or more after the one before while a focus phase runs means the machine slept without
  // saying so (a sleep announced is told as TimerPersonAway): the person counts as away, asleep,
  // from the tick before to now, and back at once, so the phase pauses as of then rather than
  // running out in its sleep.
  void setPausesWhenAway(bool pauses) { _pausesWhenAway = pauses; }
  // The gap between two ticks that counts as a sleep nobody announced.
  static constexpr std::chrono::seconds unannouncedSleepGap{60};

  // Calls `listener` with every record made from now on.
  platform::Subscription subscribeRecords(std::function<void(const SessionRecord&)> listener) {
    return _records.subscribe(std::move(listener));
  }

 private:
  QCoro::Task<> _onTimerStarted(const TimerStarted& event, platform::Emitter<TimerState>& emit);
  QCoro::Task<> _onTimerPaused(const TimerPaused& event, platform::Emitter<TimerState>& emit);
  QCoro::Task<> _onTimerResumed(const TimerResumed& event, platform::Emitter<TimerState>& emit);
  QCoro::Task<> _onTimerStopped(const TimerStopped& event, platform::Emitter<TimerState>& emit);
  QCoro::Task<> _onTimerTicked(const TimerTicked& event, platform::Emitter<TimerState>& emit);
  QCoro::Task<> _onTimerRestored(const TimerRestored& event, platform::Emitter<TimerState>& emit);
  QCoro::Task<> _onTimerSkipped(const TimerSkipped& event, platform::Emitter<TimerState>& emit);
  QCoro::Task<> _onTimerExtended(const TimerExtended& event, platform::Emitter<TimerState>& emit);
  QCoro::Task<> _onTimerPersonAway(const TimerPersonAway& event, platform::Emitter<TimerState>& emit);
  QCoro::Task<> _onTimerPersonBack(const TimerPersonBack& event, platform::Emitter<TimerState>& emit);
  QCoro::Task<> _onTimerPhaseRestarted(const TimerPhaseRestarted& event, platform::Emitter<TimerState>& emit);

  // The person left at `event.since`: told, and a running focus phase paused as of then.
  void _personLeft(const TimerPersonAway& event, platform::Emitter<TimerState>& emit);
  // The person is back now: told; a focus phase paused for their absence says so (the notice to
  // post is returned, nothing when there is none to post).
  std::optional<std::string> _personReturned(platform::Emitter<TimerState>& emit);
  // Posts the notice that a focus phase waits since the person was away, with its buttons.
  QCoro::Task<> _noticeAway(TimerEvent cause, std::string title);
  // The seconds of the current phase, from its start to `end`, that the person was away.
  std::int64_t _secondsAwayBy(const platform::DateTime& end) const;
  // A new phase begins at `at`: what was counted for the one before starts again from nothing.
  void _phaseBegins(const platform::DateTime& at);

  QCoro::Task<> _moveToNextPhaseOrComplete(const TimerTicked& tick, platform::Emitter<TimerState>& emit);
  // The second bell and notification of a change into a phase of another kind, "Break started",
  // unless `superseded` says a newer change has come.
  QCoro::Task<> _announceStarted(TimerEvent cause, SessionPhase next, std::function<bool()> superseded);
  // Posts a notification; one that cannot be posted is reported (as a failure of `cause`) and the
  // session goes on.
  QCoro::Task<> _notify(TimerEvent cause, std::string title, std::string body,
                        std::vector<NotificationService::Action> actions = {});
  void _startTicker();
  void _cancelTicker();
  // The monotonic instant `seconds` after `from`; saturates rather than wrapping.
  static std::chrono::microseconds _after(std::chrono::microseconds from, std::int64_t seconds);
  // Whole seconds from `monotonic` to the running phase's end, 0 once it has passed.
  std::int64_t _secondsLeft(std::chrono::microseconds monotonic) const;
  // The phase of `state` (the one published last, running or paused) cut short at `now`.
  std::optional<PhaseEnded> _cutShort(const TimerState& state, const platform::DateTime& now,
                                      PhaseOutcome outcome) const;
  // The run-out phase `index` of `state`, ended at `now`.
  PhaseEnded _ranOut(const TimerState& state, std::int64_t index, const platform::DateTime& now) const;

  std::shared_ptr<CalculateChunksUseCase> _calculateChunks;
  std::shared_ptr<ManageTimerUseCase> _manageTimer;
  std::shared_ptr<NotificationService> _notificationService;
  std::shared_ptr<AudioService> _audioService;
  std::shared_ptr<SessionSteering> _steering;
  std::unique_ptr<platform::Timer> _ticker;
  AppSettings _settings;
  SessionShape _shape;
  std::shared_ptr<const platform::Clock> _clock;
  std::shared_ptr<platform::Timers> _timers;
  // When the running phase ends on the monotonic clock; set with every end time the state gets.
  std::chrono::microseconds _deadline{0};
  // What the person has added to the current phase, over all its extensions.
  std::int64_t _secondsAdded = 0;
  // What the current phase ran before the person restarted it, over all its restarts.
  std::int64_t _secondsRunBefore = 0;
  // The seconds of the current phase the person was away in absences that are over.
  std::int64_t _secondsAway = 0;
  // When the running phase last began counting (its start, a resume, a restart), on both clocks:
  // an absence told late pauses the phase no earlier than that.
  platform::DateTime _runningSince;
  std::chrono::microseconds _runningSinceMonotonic{0};
  // The seconds the phase had left as it last began counting: what an absence from before then
  // leaves it. Read back from the deadline they would come out a second short, as the clock has
  // moved on between setting the deadline and starting to count.
  std::int64_t _secondsAtRunning = 0;
  // The absence under way, from when the person left until they are back.
  struct Absence {
    AwayReason reason = AwayReason::idle;
    platform::DateTime since;
    std::chrono::microseconds sinceMonotonic{0};
  };
  std::optional<Absence> _away;
  bool _pausesWhenAway = false;
  // The last tick's instant on the monotonic clock (or the ticker's start).
  std::chrono::microseconds _lastTick{0};
  // Gone with the timer, so that a notification's button pressed after it went does nothing.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

  // Every start and stop begins a new session generation; an advance that finds the generation
  // changed after a wait has lost to the newer session.
  std::uint64_t _generation = 0;
  // The run-out phase being advanced, if any: its session's generation and its index. An advance
  // that finishes late (its bell or notification still pending while the next phase has run out
  // too) releases only its own phase, never the one advanced after it.
  struct AdvancingPhase {
    std::uint64_t generation = 0;
    std::int64_t index = 0;
    bool operator==(const AdvancingPhase&) const = default;
  };
  std::optional<AdvancingPhase> _advancing;

  // The session under way and when its current phase began on the wall clock (moved with its end
  // when the clock is set).
  std::string _sessionId;
  platform::DateTime _phaseStartedAt;
  // When the last state was published, on the monotonic clock: a phase cut short has run from
  // that state's seconds left on.
  std::chrono::microseconds _publishedAt{0};
  platform::Announcer<SessionRecord> _records;
  platform::Subscription _published;
};

}  // namespace kestrow
