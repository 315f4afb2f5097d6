#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/history/domain/repositories/history_repository.h"
#include "features/timer/domain/entities/stored_session.h"
#include "features/timer/domain/repositories/timer_repository.h"
#include "features/timer/domain/usecases/restore_session_usecase.h"
#include "features/timer/presentation/bloc/timer_state.h"
#include "platform/state/subscription.h"
#include "platform/time/clock.h"

namespace kestrow {

class TimerBloc;

// Keeps the session across runs of Kestrow: takes a stored one up again at start-up, and stores
// every published state that changes the session (a start, pause, resume, phase change, stop or
// completion; never the ticks in between). A store that fails is reported once, through `report`,
// and the timer runs on; the next write that works clears the report.
//
// Only one Kestrow keeps the session (the one that claims it first): a second one of the same user
// says so once, takes nothing up and stores nothing; its own sessions run and go into the history,
// but are not kept across restarts.
//
// With a history, it also records every phase that ends: run out (completed), cut short by a stop
// (stopped) or by a new start (replaced), or run out while Kestrow was closed (restored, at its
// planned times). The phase is recorded before the session is stored, so that a crash between
// the two records it again at the next start, where the history keeps it once; the other order
// would lose it.
class SessionKeeper {
 public:
  using Report = std::function<void(const std::string&)>;

  SessionKeeper(std::shared_ptr<TimerBloc> timer, std::shared_ptr<TimerRepository> repository,
                std::shared_ptr<const platform::Clock> clock, Report report);

  // Where the phases that end are recorded from now on; those that ended before (the phases that
  // passed while Kestrow was closed) are recorded now. Opening a long history takes a moment, so
  // it comes once the window is up.
  void setHistory(std::shared_ptr<HistoryRepository> history);
  // Says how to open the history before it is set: should the session have to be stored past a
  // phase that ended before then, the history is opened at once and the phase recorded first.
  void expectHistory(std::function<std::shared_ptr<HistoryRepository>()> open);

  SessionKeeper(const SessionKeeper&) = delete;
  SessionKeeper& operator=(const SessionKeeper&) = delete;

  // Claims the session and takes up the stored one, if there is one, against the wall clock; the
  // timer stands at it when this returns. Says where the stored session stood (also when nothing
  // is shown of it); a store that cannot be read has been set aside and reported. Nothing is
  // taken up when another Kestrow keeps the session.
  std::optional<RestoredSession> restore();

  // Which other Kestrow keeps the session, when one does (known once restore() has run).
  const std::optional<SessionHeldElsewhere>& heldElsewhere() const { return _heldElsewhere; }
  // What the page says when another Kestrow keeps the session.
  static std::string heldElsewhereMessage(const SessionHeldElsewhere& elsewhere);

  static constexpr const char* whileClosedTitle = "While Kestrow was closed";
  // What the notification after a restore says: how many phases passed while Kestrow was closed
  // and where the session stands (`now`, the restored state); nothing when no phase passed or the
  // session is not shown again.
  static std::optional<std::string> whileClosedMessage(const RestoredSession& restored, const TimerState& now);

  // What the store holds for `state` of the session under way, as this keeper would write it.
  const std::optional<StoredSession>& stored() const { return _stored; }

 private:
  // `now` and `seen`: when the state was published, on the wall and the monotonic clock.
  void _onState(const TimerState& state, const platform::DateTime& now, std::chrono::microseconds seen);
  // Whether `state` only counts the running phase down from the last one.
  bool _isTick(const TimerState& state) const;
  // Records the current phase of the kept session as ended at `end` after `secondsRun`.
  void _recordCurrent(PhaseOutcome outcome, platform::DateTime end, std::int64_t secondsRun);
  void _record(const PhaseRecord& phase);
  void _save(const StoredSession& session);
  void _clear();
  void _problem(const std::optional<SessionStoreProblem>& problem);
  // Records what waits for the history, opening it if it is not there yet.
  void _beforeStoring();

  std::shared_ptr<TimerBloc> _timer;
  std::shared_ptr<TimerRepository> _repository;
  std::shared_ptr<const platform::Clock> _clock;
  Report _report;
  bool _reported = false;
  // Set when another Kestrow keeps the session: the store is then never read or written.
  std::optional<SessionHeldElsewhere> _heldElsewhere;
  std::shared_ptr<HistoryRepository> _history;
  bool _historyReported = false;
  // Ended before there was a history to record them in.
  std::vector<PhaseRecord> _unrecorded;
  std::function<std::shared_ptr<HistoryRepository>()> _openHistory;
  // The last state published, for the seconds a phase cut short had run, and when it was
  // published on the monotonic clock.
  TimerState _last;
  std::chrono::microseconds _lastSeen{0};
  // States published and not yet handled: a tick after one of them waits its turn.
  int _pending = 0;

  // The session under way, known by its plan's shared list (every start makes a new one).
  const void* _plan = nullptr;
  std::optional<StoredSession> _stored;
  // Gone with the keeper, so that a write posted just before it went does nothing.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  platform::Subscription _states;
};

}  // namespace kestrow
