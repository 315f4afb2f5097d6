#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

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
class SessionKeeper {
 public:
  using Report = std::function<void(const std::string&)>;

  SessionKeeper(std::shared_ptr<TimerBloc> timer, std::shared_ptr<TimerRepository> repository,
                std::shared_ptr<const platform::Clock> clock, Report report);

  SessionKeeper(const SessionKeeper&) = delete;
  SessionKeeper& operator=(const SessionKeeper&) = delete;

  // Takes up the stored session, if there is one, against the wall clock; the timer stands at it
  // when this returns. Says where the stored session stood (also when nothing is shown of it); a
  // store that cannot be read has been set aside and reported.
  std::optional<RestoredSession> restore();

  // What the store holds for `state` of the session under way, as this keeper would write it.
  const std::optional<StoredSession>& stored() const { return _stored; }

 private:
  void _onState(const TimerState& state);
  void _save(const StoredSession& session);
  void _clear();
  void _problem(const std::optional<SessionStoreProblem>& problem);

  std::shared_ptr<TimerBloc> _timer;
  std::shared_ptr<TimerRepository> _repository;
  std::shared_ptr<const platform::Clock> _clock;
  Report _report;
  bool _reported = false;

  // The session under way, known by its plan's shared list (every start makes a new one).
  const void* _plan = nullptr;
  std::optional<StoredSession> _stored;
  platform::Subscription _states;
};

}  // namespace kestrow
