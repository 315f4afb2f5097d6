#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/session/session_record.h"
#include "features/timer/domain/entities/stored_session.h"
#include "features/timer/domain/repositories/timer_repository.h"
#include "features/timer/domain/usecases/restore_session_usecase.h"
#include "features/timer/presentation/bloc/timer_state.h"
#include "platform/state/subscription.h"
#include "platform/time/clock.h"

namespace kestrow {

class TimerBloc;

// Keeps the session across runs of Kestrow: takes a stored one up again at start-up, and stores
// every change the timer tells of (a start, pause, resume, phase change or skip, a wait for the
// person, an extension, a phase's end moved by the wall clock, stop or completion; the ticks in
// between tell nothing). A store that fails is
// reported once, through `report`, and the timer runs on; the next write that works clears the
// report.
//
// Only one Kestrow keeps the session (the one that claims it first): a second one of the same user
// says so once, takes nothing up and stores nothing; its own sessions run and go into the history,
// but are not kept across restarts.
//
// The phases that end are the history's to keep; but a phase must be in the history before the
// session is stored past it, so that a crash between the two records it again at the next start
// (where the history keeps it once), where the other order would lose it. So before every write
// the keeper calls what `setBeforeStoring` gave it, which records what waits for the history.
class SessionKeeper {
 public:
  using Report = std::function<void(const std::string&)>;

  SessionKeeper(std::shared_ptr<TimerBloc> timer, std::shared_ptr<TimerRepository> repository,
                std::shared_ptr<const platform::Clock> clock, Report report);

  // Called before every write of the session file, so that the phases that ended before are kept
  // first.
  void setBeforeStoring(std::function<void()> beforeStoring) { _beforeStoring = std::move(beforeStoring); }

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
  void _onRecord(const SessionRecord& record);
  // Stores `next` unless the store holds it already.
  void _store(StoredSession next);
  void _save(const StoredSession& session);
  void _clear();
  void _problem(const std::optional<SessionStoreProblem>& problem);

  std::shared_ptr<TimerBloc> _timer;
  std::shared_ptr<TimerRepository> _repository;
  std::shared_ptr<const platform::Clock> _clock;
  Report _report;
  bool _reported = false;
  // Set when another Kestrow keeps the session: the store is then never read or written.
  std::optional<SessionHeldElsewhere> _heldElsewhere;
  std::function<void()> _beforeStoring;

  // The session under way, as stored.
  std::optional<StoredSession> _stored;
  // Gone with the keeper, so that a write posted just before it went does nothing.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  platform::Subscription _records;
};

}  // namespace kestrow
