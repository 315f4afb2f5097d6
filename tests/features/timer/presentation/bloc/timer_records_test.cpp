/*
 * Plays sessions on a timer under a fake clock and compares what the timer publishes with expected
 * lines of text. `Told` joins the timer, a store for one session and the keeper that restores from
 * that store; its subscription turns each record into a line, while `state()` and `keptLine()`
 * describe the timer and the store in the same style. The tests are tables: a case holds a
 * function that sends events and moves the clock, and the outcome it must give. Each case gets a
 * fresh `Told`, because the clock, the session letters and the stored session are state that would
 * carry over. The helpers settle pending work after each event or step of time, so the order of
 * calls in a case is the order the timer sees.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "core/utils/int64_math.h"
#include "features/timer/presentation/bloc/timer_bloc.h"
#include "features/timer/presentation/session/session_keeper.h"
#include "support/frame_fixture.h"

namespace kestrow {
namespace {

using namespace std::chrono_literals;
using testing::FakeTime;

// Holds one stored session to take up, and keeps whatever is written.
struct OneStoredSession final : TimerRepository {
  // Both the keeper's writes and a case's own assignment land here; a case that takes a session up
  // must fill it before `restore()` is called.
  StoredSessionRead kept = NoStoredSession{};
  // Ownership is granted on every claim, so no case here covers a store held by somebody else.
  SessionClaim claimSession() override { return SessionOwned{}; }
  StoredSessionRead loadSession() override { return kept; }
  std::optional<SessionStoreProblem> saveSession(const StoredSession& session) override {
    kept = session;
    // An empty optional means there was no problem; saving and clearing cannot fail in these
    // tests.
    return std::nullopt;
  }
  std::optional<SessionStoreProblem> clearSession() override {
    kept = NoStoredSession{};
    return std::nullopt;
  }
};

// The records the timer tells, each as one line: its kind, its session (A, B, ... in the order
// they come; a restored one by its stored id), and its instants as seconds from the case's start
// on the wall clock.
struct Told {
  // Members are built in the order they are declared, and the keeper, the origin and the
  // subscription all read the fixture, so it has to stay first.
  testing::FrameFixture f;
  std::shared_ptr<OneStoredSession> store = std::make_shared<OneStoredSession>();
  SessionKeeper keeper{f.timer, store, f.time, {}};
  // Read before any time passes. Every printed second is counted from here, so an instant before
  // the case began comes out negative, such as -120s.
  platform::DateTime origin = f.time->now();
  // `startLoud` also writes bells and notifications here, which is how a case can check their
  // order against the records.
  std::vector<std::string> lines;
  // Maps a session id to its letter, so expected lines need not know the real ids.
  std::map<std::string, std::string> names;
  // The callback holds `this` and writes to `lines` and `names`, so it comes after both, and a
  // `Told` must stay where it was built: in a copy the callback would still point at the first
  // object.
  platform::Subscription records =
      f.timer->subscribeRecords([this](const SessionRecord& r) { lines.push_back(line(r)); });

  std::string at(const platform::DateTime& instant) const {
    // Whole-number division drops the fraction: a change 60.3 seconds into a case still prints as
    // 60s.
    const auto seconds = (instant.microsecondsSinceEpoch - origin.microsecondsSinceEpoch) / 1'000'000;
    return std::to_string(seconds) + "s";
  }
  // Phases that are paused or waiting have no end; those print as "none" instead of a time.
  std::string at(const std::optional<platform::DateTime>& instant) const {
    return instant ? at(*instant) : "none";
  }
  // A new id gets the next letter and a known one gets the letter it already has. The letter is
  // worked out before the insert, so the first id sees a size of 0 and becomes A; for a known id
  // `emplace` changes nothing and the spare letter is dropped. The fixed id "kept" returns early
  // and uses up no letter. Letters run out after 26 sessions in one case.
  std::string name(const std::string& id) {
    if (id == "kept") return id;
    const auto [found, added] = names.emplace(id, std::string(1, static_cast<char>('A' + names.size())));
    return found->second;
  }
  static std::string kind(SessionPhaseType type) {
    // Long breaks read as "break" too; the record of a phase's end marks them with a separate "
    // long".
    return type == SessionPhaseType::focus ? "focus" : "break";
  }

  // Picks the text at compile time from the record's type. The expected lists compare whole lines,
  // so any change of wording or spacing here has to be made in the tables as well.
  std::string line(const SessionRecord& record) {
    return std::visit(
        [this](const auto& r) -> std::string {
          using R = std::decay_t<decltype(r)>;
          // Done for every kind of record, so letters follow the order in which sessions are first
          // heard of; a record type without a `sessionId` would not compile.
          const std::string session = name(r.sessionId);
          if constexpr (std::is_same_v<R, SessionStarted>) {
            // The two instants are those of the first phase, not of the whole session: three
            // phases of a minute print as 0s..60s.
            return "started " + session + " " + std::to_string(r.phases.size()) + " phases " + at(r.at) +
                   ".." + at(r.endsAt);
          } else if constexpr (std::is_same_v<R, PhaseEnded>) {
            // The planned length leaves out added time, which follows as a suffix: a one-minute
            // phase extended by a minute and run to its end prints "ran 120/60 +60". Suffixes
            // appear only when they apply, so a line without them also checks that nothing was
            // added or spent away.
            return "ended " + session + " #" + std::to_string(r.index) + " " + kind(r.type) + " " +
                   toString(r.outcome) + " " + at(r.startedAt) + ".." + at(r.endedAt) + " ran " +
                   std::to_string(r.secondsRun) + "/" + std::to_string(r.plannedSeconds) +
                   (r.longBreak ? " long" : "") +
                   (r.secondsAdded != 0 ? " +" + std::to_string(r.secondsAdded) : "") +
                   (r.secondsAway != 0 ? " away " + std::to_string(r.secondsAway) : "");
          } else if constexpr (std::is_same_v<R, PhaseStarted>) {
            // The end is "none" when the phase does not start counting at once, either because it
            // waits for the person or because a pause follows at the same instant.
            return "next " + session + " #" + std::to_string(r.index) + " " + at(r.at) + ".." + at(r.endsAt) +
                   " " + std::to_string(r.remainingSeconds) + " left" + (r.waiting ? " waiting" : "");
          } else if constexpr (std::is_same_v<R, SessionPaused>) {
            // The reason is printed only when an absence caused the pause, which tells it apart
            // from a pause by hand.
            return "paused " + session + " #" + std::to_string(r.index) + " " + at(r.at) + " " +
                   std::to_string(r.remainingSeconds) + " left" + (r.away ? " away " + toString(*r.away) : "");
          } else if constexpr (std::is_same_v<R, SessionResumed>) {
            return "resumed " + session + " #" + std::to_string(r.index) + " " + at(r.at) + ".." +
                   at(r.endsAt);
          } else if constexpr (std::is_same_v<R, PhaseMoved>) {
            // Told when the wall clock changes under a running phase: both instants shift and the
            // time left does not.
            return "moved " + session + " #" + std::to_string(r.index) + " " + at(r.startedAt) + ".." +
                   at(r.endsAt);
          } else if constexpr (std::is_same_v<R, SessionCompleted>) {
            return "completed " + session + " " + at(r.at);
          } else if constexpr (std::is_same_v<R, SessionEnded>) {
            // Every reason other than stopped prints as "replaced", so a new reason would need its
            // own word here.
            return std::string("gone ") + session + " " +
                   (r.reason == SessionEndReason::stopped ? "stopped" : "replaced") + " " + at(r.at);
          } else if constexpr (std::is_same_v<R, PhaseExtended>) {
            return "extended " + session + " #" + std::to_string(r.index) + " +" + std::to_string(r.secondsAdded) +
                   " " + at(r.at) + ".." + at(r.endsAt) + " " + std::to_string(r.remainingSeconds) + " left";
          } else if constexpr (std::is_same_v<R, PersonLeft>) {
            return "left " + session + " #" + std::to_string(r.index) + " " + at(r.at) + " " + toString(r.reason);
          } else if constexpr (std::is_same_v<R, PersonReturned>) {
            // This is the length of the whole absence, even when it spans two phases; the records
            // of the phases' ends carry the separate shares.
            return "back " + session + " #" + std::to_string(r.index) + " " + at(r.at) + " after " +
                   std::to_string(r.secondsAway);
          } else if constexpr (std::is_same_v<R, PhaseRestarted>) {
            // The run before adds up over restarts: restarting after 15 seconds and again 5
            // seconds later prints 15 and then 20.
            return "restarted " + session + " #" + std::to_string(r.index) + " " + at(r.at) + ".." + at(r.endsAt) +
                   " " + std::to_string(r.secondsRunBefore) + " run before";
          } else {
            // Reached by the one kind left over. A kind of record added later fails to compile
            // here until it has a branch of its own, instead of being printed as a restored
            // session.
            static_assert(std::is_same_v<R, SessionRestored>);
            return "restored " + session + " #" + std::to_string(r.index) + " " + at(r.phaseStartedAt) +
                   ".." + at(r.endsAt) + " " + std::to_string(r.remainingSeconds) + " left" +
                   (r.completed ? " completed" : "");
          }
        },
        record);
  }

  // `minutes` is the length of the whole session, cut into phases of one minute: 3 gives focus,
  // break, focus, and 1 gives a single focus phase. Unless `loud` is set, sound and notifications
  // are both off.
  void start(std::int64_t minutes, SessionShape shape = {}, bool loud = false) {
    f.timer->add(TimerStarted{minutes,
                              AppSettings({.focusDurationMinutes = 1,
                                           .breakDurationMinutes = 1,
                                           .soundEnabled = loud,
                                           .notificationsEnabled = loud}),
                              shape});
    // Lets the timer handle the event before the case goes on; otherwise the next step could run
    // ahead of the start.
    FakeTime::settle();
  }
  // Focus 1, break 1, focus 1, and a long break of 5 minutes.
  void startWithALongBreak() { start(8, SessionShape{.longBreaks = {true, 2, 5}}); }
  // Each bell and notification among the records, in the order they come; a bell takes `ringing`
  // to start.
  void startLoud(std::int64_t minutes, SessionShape shape = {}, std::chrono::milliseconds ringing = 0ms) {
    // The hooks are set before the session starts, so that its first bell is already caught.
    f.player->playBehaviour.delay = [this, ringing]() -> QCoro::Task<> {
      // Noted before the sleep, so the line marks when the bell begins to ring, not when it falls
      // silent.
      lines.push_back("bell");
      if (ringing > 0ms) co_await f.time->sleep(ringing);
    };
    f.notifications->showDelay = [this]() -> QCoro::Task<> {
      // Relies on the fake adding the call to its list before it awaits this hook; the last entry
      // is then the notification being shown. `std::get` throws if that entry is anything else.
      const auto& shown = std::get<testing::FakeNotificationFacility::Shown>(f.notifications->calls.back());
      lines.push_back("notified " + shown.title + ": " + shown.body);
      // Makes the lambda a coroutine. Without it the body would be an ordinary function that ends
      // without returning its task.
      co_return;
    };
    start(minutes, shape, true);
  }
  // What the store keeps: status, phase, start, end or what is left, and the new keys when set.
  std::string keptLine() const {
    // `get_if` gives null when the store holds no session, as before the first save or after a
    // clear.
    const auto* session = std::get_if<StoredSession>(&store->kept);
    if (session == nullptr) return "none";
    const char* status = session->status == StoredSession::Status::running  ? "running"
                         : session->status == StoredSession::Status::paused ? "paused"
                                                                             : "completed";
    // Only a paused session prints what is left, since it has no end to print; a completed one
    // prints its end like a running one.
    std::string text = std::string(status) + " #" + std::to_string(session->phaseIndex) + " from " +
                       at(session->phaseStartedAt) +
                       (session->status == StoredSession::Status::paused
                            ? " " + std::to_string(session->remainingSeconds) + " left"
                            : " end " + at(session->endTime));
    // From here on, fields at zero or false print nothing. A short line such as "running #1 from
    // 120s end 180s" therefore also proves that the last phase's added and away seconds were not
    // carried over.
    if (session->secondsAdded != 0) text += " +" + std::to_string(session->secondsAdded);
    if (session->waiting) text += " waiting";
    if (session->startPhasesMyself) text += " myself";
    if (session->away) {
      // The "back" part is missing while the person is still away, so the line shows whether the
      // absence was closed.
      text += " away " + toString(session->away->reason) + " since " + at(session->away->since) +
              (session->away->backAt ? " back " + at(*session->away->backAt) : "");
    }
    if (session->secondsAway != 0) text += ", " + std::to_string(session->secondsAway) + "s away";
    if (session->secondsRunBefore != 0) text += ", " + std::to_string(session->secondsRunBefore) + "s run before";
    return text;
  }
  static SessionShape myself() {
    // Everything but the one flag keeps its default, so the phases are the same as in a plain
    // `start`.
    SessionShape shape;
    shape.startPhasesMyself = true;
    return shape;
  }
  // Where the timer stands: its status, phase, seconds left of the phase's total, and its end.
  std::string state() const {
    const TimerState& s = f.timer->state();
    // With no session or a finished one there are no numbers worth comparing, so those two return
    // a bare word.
    switch (s.status) {
      case TimerStatus::initial:
        return "initial";
      case TimerStatus::completed:
        return "completed";
      case TimerStatus::running:
      case TimerStatus::paused:
        break;
    }
    // Waiting is tested first because it overrides the status: a phase that waits must not read as
    // merely paused.
    const std::string word = s.waiting ? "waiting" : s.status == TimerStatus::running ? "running" : "paused";
    std::string away;
    // Outlives the person's return: after `back()` it gains the second instant and stays until the
    // phase is resumed, restarted, skipped or stopped.
    if (s.awayPause) {
      away = " away " + toString(s.awayPause->reason) + " since " + at(s.awayPause->since) +
             (s.awayPause->backAt ? " back " + at(*s.awayPause->backAt) : "");
    }
    // The total includes added time, unlike the planned length in the records: a one-minute phase
    // extended by two minutes, 20 seconds in, reads 160/180.
    return word + " #" + std::to_string(s.currentPhaseIndex) + " " + std::to_string(s.remainingSeconds) + "/" +
           std::to_string(s.currentPhaseTotalSeconds) + " end " + at(s.targetEndTime) + away;
  }
  // The person left `ago` before now (as idleness is known only after the time they chose).
  void leave(AwayReason reason, std::chrono::seconds ago = 0s) {
    // Gives the same moment on both clocks, the wall clock for the records and the monotonic one
    // for measuring. Twenty seconds into a case, an `ago` of 15 means the person left at 5s.
    add(TimerPersonAway{reason, f.time->now().add(-ago), f.time->monotonic() - ago});
  }
  void back() { add(TimerPersonBack{}); }
  void add(TimerEvent event) {
    // Takes the event by value and moves it on, then settles, so a case may look at the records
    // straight after.
    f.timer->add(std::move(event));
    FakeTime::settle();
  }
  void pass(std::chrono::milliseconds span) {
    // One step may cross several phase ends; each still gets its own records, at its own instant.
    f.time->advance(span);
    FakeTime::settle();
  }
  // A session of the last run: focus 25, break 5, focus 25, its first phase begun `began` seconds
  // ago and running until `ends`.
  void takeUp(std::int64_t began, std::int64_t ends, const std::function<void(StoredSession&)>& change = {}) {
    StoredSession session;
    session.sessionId = "kept";
    session.status = StoredSession::Status::running;
    // Lengths are in minutes, so the first phase needs 1500 seconds. A `began` of -1620 with an
    // `ends` of -120 is exactly that, while a gap of any other length needs a change to the
    // session to match it.
    session.phases = {
        {SessionPhaseType::focus, 25}, {SessionPhaseType::breakTime, 5}, {SessionPhaseType::focus, 25}};
    session.phaseIndex = 0;
    session.phaseStartedAt = origin.add(std::chrono::seconds(began));
    // Counted from the start of the case, not from now: when 20 seconds have already passed, the
    // time left is 20 seconds shorter than these numbers suggest.
    session.endTime = origin.add(std::chrono::seconds(ends));
    session.soundEnabled = false;
    session.notificationsEnabled = false;
    // Runs last, so a case can override any field set above, even clear the end or swap the
    // phases.
    if (change) change(session);
    store->kept = session;
    // A failure here leaves only this helper, not the case that called it, so the case's later
    // steps still run and may add failures of their own.
    ASSERT_TRUE(keeper.restore().has_value());
    FakeTime::settle();
  }
};

// One life of a session: what happens over it, the records the timer tells, in order, and where
// it stands at the end.
struct Life {
  // Shown by the trace when a check fails.
  const char* name;
  // Gets a timer with no session and a clock that has not moved yet.
  std::function<void(Told&)> life;
  std::vector<std::string> told;
  // Compared with `Told::state()` once the life is over, so it describes the timer after the last
  // step only.
  std::string finally;
};

// Lives each on a timer of its own, from nothing.
void expectEach(std::span<const Life> lives) {
  for (const auto& c : lives) {
    // All cases share the same two checks, so without the trace a failure would not say which one
    // it came from.
    SCOPED_TRACE(c.name);
    Told t;
    c.life(t);
    // Both checks use EXPECT, so a case with wrong records still shows its state and the cases
    // after it still run.
    EXPECT_EQ(t.lines, c.told);
    EXPECT_EQ(t.state(), c.finally);
  }
}

// Over a session's life the timer tells exactly what happened, once and in order, and nothing for
// the ticks in between; a phase that ends ends where the next one starts.
TEST(TimerRecords, TellEachThingThatHappensToASessionOnceAndInOrder) {
  // Has no final state, unlike `Life`; the records alone are checked here.
  const struct Case {
    const char* name;
    std::function<void(Told&)> life;
    std::vector<std::string> told;
  } cases[] = {
      {"ticks tell nothing",
       [](Told& t) {
         t.start(3);
         t.pass(30s);
       },
       {"started A 3 phases 0s..60s"}},
      {"every phase runs out, and the session completes",
       [](Told& t) {
         t.start(3);
         // Stops one second past the end, yet the session completes at 180s: phases end on their
         // own boundaries, not when the clock happens to stop.
         t.pass(3min + 1s);
       },
       {"started A 3 phases 0s..60s", "ended A #0 focus completed 0s..60s ran 60/60",
        "next A #1 60s..120s 60 left", "ended A #1 break completed 60s..120s ran 60/60",
        "next A #2 120s..180s 60 left", "ended A #2 focus completed 120s..180s ran 60/60",
        "completed A 180s"}},
      {"paused and resumed: the pause does not count",
       [](Told& t) {
         t.start(3);
         // Ten seconds ran, so 50 are left. Resuming at 40s puts the end at 90s, and the final 50
         // seconds reach it exactly; the phase spans 90 seconds and counts 60.
         t.pass(10s);
         t.add(TimerPaused{});
         t.pass(30s);
         t.add(TimerResumed{});
         t.pass(50s);
       },
       {"started A 3 phases 0s..60s", "paused A #0 10s 50 left", "resumed A #0 40s..90s",
        "ended A #0 focus completed 0s..90s ran 60/60", "next A #1 90s..150s 60 left"}},
      {"stopped while running",
       [](Told& t) {
         t.start(3);
         t.pass(20s);
         t.add(TimerStopped{});
         // The extra minute goes past where the phase would have ended, which shows that a stopped
         // session tells nothing later.
         t.pass(1min);
       },
       {"started A 3 phases 0s..60s", "ended A #0 focus stopped 0s..20s ran 20/60", "gone A stopped 20s"}},
      {"stopped while paused",
       [](Told& t) {
         t.start(3);
         t.pass(20s);
         t.add(TimerPaused{});
         // This minute widens the phase's span to 0s..80s but not its run, which stays at 20
         // seconds.
         t.pass(1min);
         t.add(TimerStopped{});
       },
       {"started A 3 phases 0s..60s", "paused A #0 20s 40 left", "ended A #0 focus stopped 0s..80s ran 20/60",
        "gone A stopped 80s"}},
      {"replaced by a new start",
       [](Told& t) {
         t.start(3);
         t.pass(20s);
         // The old session's last two records must come before the new one's first, all at the
         // same instant.
         t.start(1);
       },
       {"started A 3 phases 0s..60s", "ended A #0 focus replaced 0s..20s ran 20/60", "gone A replaced 20s",
        "started B 1 phases 20s..80s"}},
      {"stopped once complete: no phase is under way",
       [](Told& t) {
         t.start(1);
         t.pass(1min);
         // A completed session stays on the timer until something removes it, so the stop 20
         // seconds later still tells that it is gone, but no phase end.
         t.pass(20s);
         t.add(TimerStopped{});
       },
       {"started A 1 phases 0s..60s", "ended A #0 focus completed 0s..60s ran 60/60", "completed A 60s",
        "gone A stopped 80s"}},
      {"the wall clock set forward while a phase runs",
       [](Told& t) {
         t.start(1);
         t.pass(10s);
         // Moves the wall clock alone. The phase keeps its 50 seconds, so its instants shift by
         // 3600 and it still counts 60 seconds run; the next second of ticking gives the timer a
         // chance to notice.
         t.f.time->jumpClock(1h);
         t.pass(1s);
         t.pass(49s);
       },
       {"started A 1 phases 0s..60s", "moved A #0 3600s..3660s",
        "ended A #0 focus completed 3600s..3660s ran 60/60", "completed A 3660s"}},
      {"taken up with a phase passed while Kestrow was closed",
       [](Told& t) {
         // The focus phase ended two minutes before the start, so the break that followed it runs
         // from -120s to 180s. The break has 180 seconds left but counts its full 300 when it
         // ends, including those that passed before it was taken up.
         t.takeUp(-1620, -120);
         t.pass(3min);
       },
       {"ended kept #0 focus restored -1620s..-120s ran 1500/1500", "restored kept #1 -120s..180s 180 left",
        "ended kept #1 break completed -120s..180s ran 300/300", "next kept #2 180s..1680s 1500 left"}},
      {"taken up while a session is under way: that one gives way first",
       [](Told& t) {
         t.start(3);
         // The clock already stands at 20s when the stored session is taken up, so a break lasting
         // until 200s has 180 seconds left, not 200.
         t.pass(20s);
         t.takeUp(-1600, -100);
       },
       {"started A 3 phases 0s..60s", "ended A #0 focus replaced 0s..20s ran 20/60", "gone A replaced 20s",
        "ended kept #0 focus restored -1600s..-100s ran 1500/1500", "restored kept #1 -100s..200s 180 left"}},
      {"taken up with every phase passed, within the hour",
       [](Told& t) { t.takeUp(-4000, -2500); },
       {"ended kept #0 focus restored -4000s..-2500s ran 1500/1500",
        "ended kept #1 break restored -2500s..-2200s ran 300/300",
        "ended kept #2 focus restored -2200s..-700s ran 1500/1500",
        "restored kept #2 -2200s..none 0 left completed"}},
      {"a long break runs out: told as long",
       [](Told& t) {
         t.startWithALongBreak();
         // One, one, one and five minutes make 480 seconds; the extra second takes the clock past
         // the end.
         t.pass(8min + 1s);
       },
       {"started A 4 phases 0s..60s", "ended A #0 focus completed 0s..60s ran 60/60",
        "next A #1 60s..120s 60 left", "ended A #1 break completed 60s..120s ran 60/60",
        "next A #2 120s..180s 60 left", "ended A #2 focus completed 120s..180s ran 60/60",
        "next A #3 180s..480s 300 left", "ended A #3 break completed 180s..480s ran 300/300 long",
        "completed A 480s"}},
      {"stopped during a long break, and one replaced by a new start",
       [](Told& t) {
         t.startWithALongBreak();
         // Three short phases take 180 seconds, so the stop falls 30 seconds into the long break.
         // The second session starts at 210s and is replaced at 400s, 10 seconds into its own.
         t.pass(3min + 30s);
         t.add(TimerStopped{});
         t.startWithALongBreak();
         t.pass(3min + 10s);
         t.start(1);
       },
       {"started A 4 phases 0s..60s", "ended A #0 focus completed 0s..60s ran 60/60",
        "next A #1 60s..120s 60 left", "ended A #1 break completed 60s..120s ran 60/60",
        "next A #2 120s..180s 60 left", "ended A #2 focus completed 120s..180s ran 60/60",
        "next A #3 180s..480s 300 left", "ended A #3 break stopped 180s..210s ran 30/300 long", "gone A stopped 210s",
        "started B 4 phases 210s..270s", "ended B #0 focus completed 210s..270s ran 60/60",
        "next B #1 270s..330s 60 left", "ended B #1 break completed 270s..330s ran 60/60",
        "next B #2 330s..390s 60 left", "ended B #2 focus completed 330s..390s ran 60/60",
        "next B #3 390s..690s 300 left", "ended B #3 break replaced 390s..400s ran 10/300 long",
        "gone B replaced 400s", "started C 1 phases 400s..460s"}},
      {"taken up with a long break passed while Kestrow was closed",
       [](Told& t) { t.takeUp(-2400, -900, [](StoredSession& s) {
         // The focus phase ends at -900s and a 15-minute break fills exactly the time up to 0s. A
         // phase that ends right now counts as passed, so the last focus phase starts with its
         // full 1500 seconds.
         s.phases = {{SessionPhaseType::focus, 25},
                     {SessionPhaseType::breakTime, 15, true},
                     {SessionPhaseType::focus, 25}};
       }); },
       {"ended kept #0 focus restored -2400s..-900s ran 1500/1500",
        "ended kept #1 break restored -900s..0s ran 900/900 long", "restored kept #2 0s..1500s 1500 left"}},
      {"taken up long after it was over: only the phases are told",
       [](Told& t) { t.takeUp(-90000, -88500); },
       {"ended kept #0 focus restored -90000s..-88500s ran 1500/1500",
        "ended kept #1 break restored -88500s..-88200s ran 300/300",
        "ended kept #2 focus restored -88200s..-86700s ran 1500/1500"}},
  };
  // The same loop as `expectEach`, less the check of the final state, which these cases do not
  // give.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Told t;
    c.life(t);
    EXPECT_EQ(t.lines, c.told);
  }
}

// Skipping, extending and waiting for the person, from every state a session can be in: each is one
// record more (or none, where there is nothing to do), and the state it leaves.
TEST(TimerRecords, TellSkipsExtensionsAndWaitsFromEveryState) {
  const Life cases[] = {
      {"skipped while running: the next phase starts at once",
       [](Told& t) {
         t.start(3);
         // The skip at 20s starts the break there, not at the planned 60s, and the phases after it
         // move forward too; a minute later the break ends at 80s.
         t.pass(20s);
         t.add(TimerSkipped{});
         t.pass(1min);
       },
       {"started A 3 phases 0s..60s", "ended A #0 focus skipped 0s..20s ran 20/60", "next A #1 20s..80s 60 left",
        "ended A #1 break completed 20s..80s ran 60/60", "next A #2 80s..140s 60 left"},
       "running #2 60/60 end 140s"},
      {"skipped while paused: the next phase runs",
       [](Told& t) {
         t.start(3);
         t.pass(20s);
         t.add(TimerPaused{});
         // The skipped phase ends at 50s, when the skip came, but counts only the 20 seconds
         // before the pause. The break then runs although the session was paused.
         t.pass(30s);
         t.add(TimerSkipped{});
       },
       {"started A 3 phases 0s..60s", "paused A #0 20s 40 left", "ended A #0 focus skipped 0s..50s ran 20/60",
        "next A #1 50s..110s 60 left"},
       "running #1 60/60 end 110s"},
      {"skipped: rung and posted as a phase that runs out",
       [](Told& t) {
         // On a skip the records come first and the bells after. When a phase runs out it is the
         // other way round: the first bell and its notification precede the records, as the next
         // case shows.
         t.startLoud(3);
         t.pass(10s);
         t.add(TimerSkipped{});
       },
       {"started A 3 phases 0s..60s", "ended A #0 focus skipped 0s..10s ran 10/60", "next A #1 10s..70s 60 left",
        "bell", "notified Break time: Take a short break before your next focus block.", "bell",
        "notified Break started: Your Break phase is now active."},
       "running #1 60/60 end 70s"},
      {"skipped while the change before still rings: that one says no more",
       [](Told& t) {
         t.startLoud(3, {}, 200ms);
         // The phase has run out but its first bell, 200 ms long, is still ringing, so the timer
         // has not moved on yet.
         t.pass(60s);
         // Run out and being moved on: the skip has nothing to do.
         t.add(TimerSkipped{});
         // Covers the first bell and 100 ms of the second. The break is under way, but "Break
         // started" has not been posted, and after the next skip it never is.
         t.pass(300ms);
         // The new phase's bell rings; its notification is still to come.
         t.add(TimerSkipped{});
         // Long enough for both bells of the second change, 400 ms together, so their
         // notifications are complete by the end.
         t.pass(1s);
       },
       {"started A 3 phases 0s..60s", "bell", "notified Break time: Take a short break before your next focus block.",
        "ended A #0 focus completed 0s..60s ran 60/60", "next A #1 60s..120s 60 left", "bell",
        "ended A #1 break skipped 60s..60s ran 1/60", "next A #2 60s..120s 60 left", "bell",
        "notified Focus time: Break is over. Ready to focus?", "bell",
        "notified Focus started: Your Focus phase is now active."},
       "running #2 59/60 end 120s"},
      {"the last phase skipped: the session completes",
       [](Told& t) {
         t.startLoud(1);
         t.pass(15s);
         t.add(TimerSkipped{});
         // Runs past the original end at 60s to show that a completed session does not complete a
         // second time.
         t.pass(1min);
       },
       {"started A 1 phases 0s..60s", "ended A #0 focus skipped 0s..15s ran 15/60", "completed A 15s", "bell",
        "notified Focus session complete: Great work. You have reached your target time."},
       "completed"},
      {"a completed session: nothing to skip or extend",
       [](Told& t) {
         t.start(1);
         t.pass(1min);
         // Neither event leaves a record, and the session stays completed rather than starting
         // over.
         t.add(TimerSkipped{});
         t.add(TimerExtended{60});
       },
       {"started A 1 phases 0s..60s", "ended A #0 focus completed 0s..60s ran 60/60", "completed A 60s"},
       "completed"},
      {"no session: nothing to skip or extend",
       [](Told& t) {
         t.add(TimerSkipped{});
         t.add(TimerExtended{60});
       },
       {},
       "initial"},
      {"extended while running: its end and the later phases move back",
       [](Told& t) {
         t.start(3);
         t.pass(20s);
         // The end moves from 60s to 120s, so 100 seconds are left at 20s. The break then starts
         // at 120s with its own unchanged minute.
         t.add(TimerExtended{60});
         t.pass(100s);
       },
       {"started A 3 phases 0s..60s", "extended A #0 +60 20s..120s 100 left",
        "ended A #0 focus completed 0s..120s ran 120/60 +60", "next A #1 120s..180s 60 left"},
       "running #1 60/60 end 180s"},
      {"extended while paused: more left, no end until it runs",
       [](Told& t) {
         t.start(3);
         t.pass(20s);
         t.add(TimerPaused{});
         // The 40 seconds left become 160, with no end to tell. Resumed at 50s the phase ends at
         // 210s, having run 20 and then 160 seconds: 180 in all.
         t.add(TimerExtended{120});
         t.pass(30s);
         t.add(TimerResumed{});
         t.pass(160s);
       },
       {"started A 3 phases 0s..60s", "paused A #0 20s 40 left", "extended A #0 +120 20s..none 160 left",
        "resumed A #0 50s..210s", "ended A #0 focus completed 0s..210s ran 180/60 +120",
        "next A #1 210s..270s 60 left"},
       "running #1 60/60 end 270s"},
      {"extended twice, then stopped: the run counts what ran, the extension what was added",
       [](Told& t) {
         t.start(3);
         t.pass(10s);
         // Each extension builds on the one before: the end goes to 120s and then 180s. The end
         // record carries the sum, 120, beside the 70 seconds that really ran.
         t.add(TimerExtended{60});
         t.add(TimerExtended{60});
         t.pass(60s);
         t.add(TimerStopped{});
       },
       {"started A 3 phases 0s..60s", "extended A #0 +60 10s..120s 110 left", "extended A #0 +60 10s..180s 170 left",
        "ended A #0 focus stopped 0s..70s ran 70/60 +120", "gone A stopped 70s"},
       "initial"},
      {"extended, then skipped: the next phase has only its own length",
       [](Told& t) {
         t.start(3);
         t.pass(10s);
         // Added minutes belong to the phase that got them. Skipping at 10s drops the unused part,
         // and the break lasts its own 60 seconds.
         t.add(TimerExtended{300});
         t.add(TimerSkipped{});
       },
       {"started A 3 phases 0s..60s", "extended A #0 +300 10s..360s 350 left",
        "ended A #0 focus skipped 0s..10s ran 10/60 +300", "next A #1 10s..70s 60 left"},
       "running #1 60/60 end 70s"},
      {"extended by too little or too much: nothing changes",
       [](Told& t) {
         t.start(3);
         // The accepted range is 60 to 7200 seconds, both ends included, as cases around this one
         // show. One below, one above, a negative and the largest 64-bit number all leave the end
         // at 60s.
         t.add(TimerExtended{59});
         t.add(TimerExtended{7201});
         t.add(TimerExtended{-60});
         t.add(TimerExtended{int64::maxValue});
       },
       {"started A 3 phases 0s..60s"},
       "running #0 60/60 end 60s"},
      {"extended by the most: two hours more",
       [](Told& t) {
         t.start(1);
         // The upper limit is for one extension, not for the phase, whose total becomes 60 + 7200
         // = 7260.
         t.add(TimerExtended{7200});
       },
       {"started A 1 phases 0s..60s", "extended A #0 +7200 0s..7260s 7260 left"},
       "running #0 7260/7260 end 7260s"},
      {"each phase started by the person: at its end the next one waits",
       [](Told& t) {
         t.start(3, Told::myself());
         t.pass(1min);
         t.pass(30s);
         // A waiting phase is not running, so pausing it tells nothing. The resume at 90s is what
         // starts it, and its minute counts from there to 150s.
         t.add(TimerPaused{});
         t.add(TimerResumed{});
         t.pass(1min);
       },
       {"started A 3 phases 0s..60s", "ended A #0 focus completed 0s..60s ran 60/60", "next A #1 60s..none 60 left waiting",
        "resumed A #1 90s..150s", "ended A #1 break completed 90s..150s ran 60/60",
        "next A #2 150s..none 60 left waiting"},
       "waiting #2 60/60 end none"},
      {"waiting: one bell, and the notification says what is ready",
       [](Told& t) {
         // A change into a wait rings once, not twice, since no phase has begun; starting the
         // phase with a resume rings nothing either.
         t.startLoud(3, Told::myself());
         t.pass(1min);
         t.add(TimerResumed{});
         t.pass(1min);
       },
       {"started A 3 phases 0s..60s", "bell", "notified Break time: Your break is ready. Start it when you are.",
        "ended A #0 focus completed 0s..60s ran 60/60", "next A #1 60s..none 60 left waiting",
        "resumed A #1 60s..120s", "bell", "notified Focus time: Break is over. Start focus when you are ready.",
        "ended A #1 break completed 60s..120s ran 60/60", "next A #2 120s..none 60 left waiting"},
       "waiting #2 60/60 end none"},
      {"waiting, extended: the phase it waits at is longer",
       [](Told& t) {
         t.start(3, Told::myself());
         t.pass(1min);
         // Works as it does on a paused phase: the time left grows from 60 to 120 and the end
         // stays unset.
         t.add(TimerExtended{60});
         t.pass(10s);
       },
       {"started A 3 phases 0s..60s", "ended A #0 focus completed 0s..60s ran 60/60",
        "next A #1 60s..none 60 left waiting", "extended A #1 +60 60s..none 120 left"},
       "waiting #1 120/120 end none"},
      {"waiting, skipped: the phase after it runs at once",
       [](Told& t) {
         t.start(3, Told::myself());
         t.pass(1min);
         t.pass(10s);
         // The break ends with nothing run. The phase after it does not wait, because the skip
         // itself counts as the person's go-ahead.
         t.add(TimerSkipped{});
       },
       {"started A 3 phases 0s..60s", "ended A #0 focus completed 0s..60s ran 60/60",
        "next A #1 60s..none 60 left waiting", "ended A #1 break skipped 60s..70s ran 0/60",
        "next A #2 70s..130s 60 left"},
       "running #2 60/60 end 130s"},
      {"waiting, stopped",
       [](Told& t) {
         t.start(3, Told::myself());
         t.pass(1min);
         // Time spent waiting widens the phase's span to 60s..80s but adds nothing to its run.
         t.pass(20s);
         t.add(TimerStopped{});
       },
       {"started A 3 phases 0s..60s", "ended A #0 focus completed 0s..60s ran 60/60",
        "next A #1 60s..none 60 left waiting", "ended A #1 break stopped 60s..80s ran 0/60", "gone A stopped 80s"},
       "initial"},
      {"each phase started by the person: the last one still completes the session",
       [](Told& t) {
         t.start(1, Told::myself());
         // Only a next phase can wait; with none left the session completes as usual.
         t.pass(1min);
       },
       {"started A 1 phases 0s..60s", "ended A #0 focus completed 0s..60s ran 60/60", "completed A 60s"},
       "completed"},
  };
  // Runs the table through the shared loop, which checks the records and the final state.
  expectEach(cases);
}

}  // namespace
}  // namespace kestrow

namespace kestrow {
namespace {

// The session file keeps what was added, the wait and the shape, at every record that changes them,
// and a session taken up from it goes on as it would have: an extended phase ends where it should, a
// waiting one still waits, and phases that passed while Kestrow was closed stop where the person
// would have started the next.
TEST(TimerRecords, KeepAndTakeUpSkipsExtensionsAndWaits) {
  // Changes a stored session, for cases that take one up; `Told::myself()` is its counterpart for
  // cases that start one live.
  const auto myself = [](StoredSession& s) { s.startPhasesMyself = true; };
  const struct Case {
    const char* name;
    std::function<void(Told&)> life;
    std::vector<std::string> told;
    std::string finally;
    // Compared with `Told::keptLine()` at the end. The file must agree with the timer, or a
    // restart at that point would bring back a different session.
    std::string kept;
  } cases[] = {
      {"extended while running: the file keeps the new end and what was added",
       [](Told& t) {
         t.start(3);
         t.pass(20s);
         // The end goes from 60s to 180s. The file keeps the added 120 beside the new end, so that
         // the planned length can still be told apart later.
         t.add(TimerExtended{120});
       },
       {"started A 3 phases 0s..60s", "extended A #0 +120 20s..180s 160 left"},
       "running #0 160/180 end 180s",
       "running #0 from 0s end 180s +120"},
      {"extended while paused, then a phase change: the next phase has nothing added",
       [](Told& t) {
         t.start(3);
         t.add(TimerPaused{});
         t.add(TimerExtended{60});
         t.add(TimerResumed{});
         // Two minutes run out the extended phase exactly. The file's last line has no "+60", so
         // the added time was cleared with the phase change.
         t.pass(2min);
       },
       {"started A 3 phases 0s..60s", "paused A #0 0s 60 left", "extended A #0 +60 0s..none 120 left",
        "resumed A #0 0s..120s", "ended A #0 focus completed 0s..120s ran 120/60 +60", "next A #1 120s..180s 60 left"},
       "running #1 60/60 end 180s",
       "running #1 from 120s end 180s"},
      {"waiting: the file says so, and the shape",
       [](Told& t) {
         t.start(3, Told::myself());
         // A wait is stored as a pause with the phase's full length left, plus a flag to tell it
         // from a pause by hand.
         t.pass(1min);
       },
       {"started A 3 phases 0s..60s", "ended A #0 focus completed 0s..60s ran 60/60",
        "next A #1 60s..none 60 left waiting"},
       "waiting #1 60/60 end none",
       "paused #1 from 60s 60 left waiting myself"},
      {"waited, then started: the phase begins when it is started",
       [](Told& t) {
         t.start(3, Told::myself());
         t.pass(1min);
         t.pass(15s);
         // The phase's start moves from 60s to 75s, in the file as well. The wait flag is gone,
         // but "myself" stays because it belongs to the whole session.
         t.add(TimerResumed{});
       },
       {"started A 3 phases 0s..60s", "ended A #0 focus completed 0s..60s ran 60/60",
        "next A #1 60s..none 60 left waiting", "resumed A #1 75s..135s"},
       "running #1 60/60 end 135s",
       "running #1 from 75s end 135s myself"},
      {"skipped: the file follows to the next phase",
       [](Told& t) {
         t.start(3);
         t.add(TimerExtended{60});
         t.pass(5s);
         // Start, end and added time all have to change together: a leftover end of 120s or "+60"
         // would give the break the wrong length after a restart.
         t.add(TimerSkipped{});
       },
       {"started A 3 phases 0s..60s", "extended A #0 +60 0s..120s 120 left",
        "ended A #0 focus skipped 0s..5s ran 5/60 +60", "next A #1 5s..65s 60 left"},
       "running #1 60/60 end 65s",
       "running #1 from 5s end 65s"},
      {"the last phase skipped: completed in the file",
       [](Told& t) {
         t.start(1);
         t.add(TimerExtended{60});
         // The file takes the moment of the skip as the end, 0s, and not the planned 120s.
         t.add(TimerSkipped{});
       },
       {"started A 1 phases 0s..60s", "extended A #0 +60 0s..120s 120 left",
        "ended A #0 focus skipped 0s..0s ran 0/60 +60", "completed A 0s"},
       "completed",
       "completed #0 from 0s end 0s"},
      {"taken up waiting: it still waits, and starts when resumed",
       [myself](Told& t) {
         t.takeUp(-1000, 0, [myself](StoredSession& s) {
           myself(s);
           s.status = StoredSession::Status::paused;
           s.phaseIndex = 1;
           // A session that is not running has no end; what is left is kept in `remainingSeconds`,
           // here the break's whole 5 minutes.
           s.endTime.reset();
           s.remainingSeconds = 300;
           s.waiting = true;
         });
         // Ten minutes is longer than the break itself, so the wait is seen to hold. The break
         // then runs 600s..900s, and the phase after it waits in turn.
         t.pass(10min);
         t.add(TimerResumed{});
         t.pass(300s);
       },
       {"restored kept #1 -1000s..none 300 left", "resumed kept #1 600s..900s",
        "ended kept #1 break completed 600s..900s ran 300/300", "next kept #2 900s..none 1500 left waiting"},
       "waiting #2 1500/1500 end none",
       "paused #2 from 900s 1500 left waiting myself"},
      {"taken up running with minutes added: it ends where it should",
       [](Told& t) {
         // From -1800s to 300s is 2100 seconds, the 1500 planned and the 600 added; the two must
         // agree for the run to be told as 2100/1500.
         t.takeUp(-1800, 300, [](StoredSession& s) { s.secondsAdded = 600; });
         t.pass(300s);
       },
       {"restored kept #0 -1800s..300s 300 left", "ended kept #0 focus completed -1800s..300s ran 2100/1500 +600",
        "next kept #1 300s..600s 300 left"},
       "running #1 300/300 end 600s",
       "running #1 from 300s end 600s"},
      {"taken up paused with minutes added: more left than the plan",
       [](Told& t) {
         t.takeUp(-100, 0, [](StoredSession& s) {
           s.status = StoredSession::Status::paused;
           s.endTime.reset();
           // More than the 1500 planned, and still valid with 600 added: the total is 2100, so the
           // time left must not be cut down to the plan.
           s.remainingSeconds = 1900;
           s.secondsAdded = 600;
         });
       },
       {"restored kept #0 -100s..none 1900 left"},
       "paused #0 1900/2100 end none",
       "paused #0 from -100s 1900 left +600"},
      {"taken up with its extended phase passed: told with what was added",
       [](Told& t) { t.takeUp(-2000, -60, [](StoredSession& s) { s.secondsAdded = 440; }); },
       {"ended kept #0 focus restored -2000s..-60s ran 1940/1500 +440", "restored kept #1 -60s..240s 240 left"},
       "running #1 240/300 end 240s",
       "running #1 from -60s end 240s"},
      {"taken up with a phase passed, each phase started by the person: it waits at the next",
       [myself](Told& t) { t.takeUp(-1620, -120, myself); },
       {"ended kept #0 focus restored -1620s..-120s ran 1500/1500", "restored kept #1 -120s..none 300 left"},
       "waiting #1 300/300 end none",
       "paused #1 from -120s 300 left waiting myself"},
      {"taken up with its last phase passed, each phase started by the person: completed",
       [myself](Told& t) {
         t.takeUp(-1600, -100, [myself](StoredSession& s) {
           myself(s);
           // Makes the passed phase the last one, which leaves nothing to wait for, so the session
           // is restored as completed despite the flag.
           s.phaseIndex = 2;
         });
       },
       {"ended kept #2 focus restored -1600s..-100s ran 1500/1500", "restored kept #2 -1600s..none 0 left completed"},
       "completed",
       "completed #2 from -1600s end -100s myself"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Told t;
    c.life(t);
    EXPECT_EQ(t.lines, c.told);
    EXPECT_EQ(t.state(), c.finally);
    // Read after the last step, so it checks what the keeper last wrote, not the writes in
    // between.
    EXPECT_EQ(t.keptLine(), c.kept);
  }
}

}  // namespace
}  // namespace kestrow

namespace kestrow {
namespace {

// Time away from the desk in every state a session can be in: a running focus phase pauses as of
// the moment the person left (never before it last began counting), anything else goes on and only
// the absence is told; each phase that ends tells its seconds away, an absence over two phases
// split between them.
TEST(TimerRecords, TellTimeAwayAndPauseOnlyARunningFocusPhase) {
  const Life cases[] = {
      {"away during focus, known late: paused as of leaving, and back",
       [](Told& t) {
         t.start(3);
         t.pass(20s);
         // The person left at 5s, so the pause dates from there and the 15 seconds counted since
         // are given back: 55 are left, not 40. The return at 50s makes 45 seconds away, and the
         // resumed phase ends at 105s.
         t.leave(AwayReason::idle, 15s);
         t.pass(30s);
         t.back();
         t.add(TimerResumed{});
         t.pass(55s);
       },
       {"started A 3 phases 0s..60s", "left A #0 5s idle", "paused A #0 5s 55 left away idle", "back A #0 50s after 45",
        "resumed A #0 50s..105s", "ended A #0 focus completed 0s..105s ran 60/60 away 45",
        "next A #1 105s..165s 60 left"},
       "running #1 60/60 end 165s"},
      {"left before the last resume: paused as of the resume",
       [](Told& t) {
         t.start(3);
         t.pass(10s);
         t.add(TimerPaused{});
         t.pass(10s);
         t.add(TimerResumed{});
         t.pass(10s);
         // Thirty seconds in, 25 seconds ago is 5s, before the pause by hand and the resume at
         // 20s. The absence is told from 5s, but the phase pauses as of 20s: going further back
         // would undo time that was already settled.
         t.leave(AwayReason::idle, 25s);
       },
       {"started A 3 phases 0s..60s", "paused A #0 10s 50 left", "resumed A #0 20s..70s", "left A #0 5s idle",
        "paused A #0 20s 50 left away idle"},
       "paused #0 50/60 end none away idle since 20s"},
      {"the screen locked, then back: the phase stays paused, and says since when and until when",
       [](Told& t) {
         t.start(3);
         t.pass(15s);
         t.leave(AwayReason::locked);
         t.pass(2min);
         // Coming back ends the absence but does not resume the phase; that takes an event of its
         // own.
         t.back();
       },
       {"started A 3 phases 0s..60s", "left A #0 15s locked", "paused A #0 15s 45 left away locked",
        "back A #0 135s after 120"},
       "paused #0 45/60 end none away locked since 15s back 135s"},
      {"away during a break: it runs on, and tells its time away",
       [](Told& t) {
         t.start(3);
         t.pass(70s);
         t.leave(AwayReason::idle);
         // The absence adds nothing to the break's length: it still ends at 120s, with 20 of its
         // seconds marked as away.
         t.pass(20s);
         t.back();
         t.pass(30s);
       },
       {"started A 3 phases 0s..60s", "ended A #0 focus completed 0s..60s ran 60/60", "next A #1 60s..120s 60 left",
        "left A #1 70s idle", "back A #1 90s after 20", "ended A #1 break completed 60s..120s ran 60/60 away 20",
        "next A #2 120s..180s 60 left"},
       "running #2 60/60 end 180s"},
      {"still away when the break ends: the focus phase pauses at its start, the absence split",
       [](Told& t) {
         t.start(3);
         t.pass(100s);
         t.leave(AwayReason::asleep);
         // Ninety seconds from 100s: 20 fall in the break, which ends at 120s, and 70 in the focus
         // phase. That one is told as started with no end and paused at the same instant, so it
         // has run nothing when stopped.
         t.pass(90s);
         t.back();
         t.add(TimerStopped{});
       },
       {"started A 3 phases 0s..60s", "ended A #0 focus completed 0s..60s ran 60/60", "next A #1 60s..120s 60 left",
        "left A #1 100s asleep", "ended A #1 break completed 60s..120s ran 60/60 away 20",
        "next A #2 120s..none 60 left", "paused A #2 120s 60 left away asleep", "back A #2 190s after 90",
        "ended A #2 focus stopped 120s..190s ran 0/60 away 70", "gone A stopped 190s"},
       "initial"},
      {"away while paused by hand: nothing more pauses",
       [](Told& t) {
         t.start(3);
         t.pass(10s);
         t.add(TimerPaused{});
         t.pass(10s);
         // The phase is already paused, so the absence gets its records but does not become the
         // cause of the pause; the final state therefore names no reason.
         t.leave(AwayReason::locked);
         t.pass(30s);
         t.back();
       },
       {"started A 3 phases 0s..60s", "paused A #0 10s 50 left", "left A #0 20s locked", "back A #0 50s after 30"},
       "paused #0 50/60 end none"},
      {"away while a phase waits for the person: it still waits",
       [](Told& t) {
         t.start(3, Told::myself());
         t.pass(70s);
         // Being away neither starts the waiting phase nor turns its wait into a pause.
         t.leave(AwayReason::idle);
         t.pass(10s);
         t.back();
       },
       {"started A 3 phases 0s..60s", "ended A #0 focus completed 0s..60s ran 60/60",
        "next A #1 60s..none 60 left waiting", "left A #1 70s idle", "back A #1 80s after 10"},
       "waiting #1 60/60 end none"},
      {"away while the bell rings: the phase that ran out moves on, the focus after the break pauses",
       [](Told& t) {
         t.startLoud(3, {}, 200ms);
         t.pass(60s);
         // Focus has already run out and only its bell is ringing, so there is nothing to pause.
         // The absence then covers the whole break, 60 seconds, and takes effect on the next focus
         // phase.
         t.leave(AwayReason::idle);
         t.pass(61s);
       },
       {"started A 3 phases 0s..60s", "bell", "left A #0 60s idle",
        "notified Break time: Take a short break before your next focus block.",
        "ended A #0 focus completed 0s..60s ran 60/60", "next A #1 60s..120s 60 left", "bell",
        "notified Break started: Your Break phase is now active.", "bell",
        "notified Focus time: Break is over. Ready to focus?", "ended A #1 break completed 60s..120s ran 60/60 away 60",
        "next A #2 120s..none 60 left", "paused A #2 120s 60 left away idle"},
       "paused #2 60/60 end none away idle since 120s"},
      {"told twice, and back twice: once per absence",
       [](Told& t) {
         t.start(3);
         t.pass(10s);
         t.leave(AwayReason::idle);
         t.pass(10s);
         // Already away, so the second report is dropped and the first reason, idle, stands. The
         // second return is dropped in the same way.
         t.leave(AwayReason::locked);
         t.back();
         t.back();
       },
       {"started A 3 phases 0s..60s", "left A #0 10s idle", "paused A #0 10s 50 left away idle",
        "back A #0 20s after 10"},
       "paused #0 50/60 end none away idle since 10s back 20s"},
      {"no session, or a completed one: nothing to be away from",
       [](Told& t) {
         // Sent both before a session exists and after one has completed; neither leaves a record,
         // and the session started in between is not paused.
         t.leave(AwayReason::idle);
         t.back();
         t.start(1);
         t.pass(1min);
         t.leave(AwayReason::idle);
         t.back();
       },
       {"started A 1 phases 0s..60s", "ended A #0 focus completed 0s..60s ran 60/60", "completed A 60s"},
       "completed"},
      {"stopped while away: the absence ends with the session",
       [](Told& t) {
         t.start(3);
         t.pass(10s);
         t.leave(AwayReason::idle);
         t.pass(10s);
         t.add(TimerStopped{});
         // The stop already closed the absence and counted its 10 seconds without a "back" record,
         // so this event finds nothing to end. The next session runs normally and is not paused
         // from its start.
         t.back();
         t.start(1);
         t.pass(30s);
       },
       {"started A 3 phases 0s..60s", "left A #0 10s idle", "paused A #0 10s 50 left away idle",
        "ended A #0 focus stopped 0s..20s ran 10/60 away 10", "gone A stopped 20s", "started B 1 phases 20s..80s"},
       "running #0 30/60 end 80s"},
      {"skipped while paused for absence: the next phase runs",
       [](Told& t) {
         t.start(3);
         t.pass(10s);
         t.leave(AwayReason::idle);
         t.pass(10s);
         t.back();
         // The phase that follows is a break and runs at once; the absence stays with the focus
         // phase as its 10 seconds away.
         t.add(TimerSkipped{});
       },
       {"started A 3 phases 0s..60s", "left A #0 10s idle", "paused A #0 10s 50 left away idle",
        "back A #0 20s after 10", "ended A #0 focus skipped 0s..20s ran 10/60 away 10", "next A #1 20s..80s 60 left"},
       "running #1 60/60 end 80s"},
  };
  expectEach(cases);
}

// Restarting the phase: it runs its whole length again from now, from a pause for absence or while
// it runs, and when it ends its run counts both; there is nothing to restart outside a phase under
// way.
TEST(TimerRecords, RestartAPhaseAndCountBothRuns) {
  const Life cases[] = {
      {"back, and restarted: whole again, and its run counts both",
       [](Told& t) {
         t.start(3);
         t.pass(20s);
         t.leave(AwayReason::idle);
         t.pass(10s);
         t.back();
         // A full minute starts again at 30s. The phase keeps its first start, 0s, and its run
         // adds up to 20 + 60 = 80 of 60 planned.
         t.add(TimerPhaseRestarted{});
         t.pass(60s);
       },
       {"started A 3 phases 0s..60s", "left A #0 20s idle", "paused A #0 20s 40 left away idle",
        "back A #0 30s after 10", "restarted A #0 30s..90s 20 run before",
        "ended A #0 focus completed 0s..90s ran 80/60 away 10", "next A #1 90s..150s 60 left"},
       "running #1 60/60 end 150s"},
      {"restarted twice while running, with minutes added, then stopped",
       [](Told& t) {
         t.start(3);
         // The added minute survives a restart: each time the phase gets 120 seconds again, so its
         // end moves to 135s and then 140s. The run at the stop is 15 + 5 + 10 = 30.
         t.add(TimerExtended{60});
         t.pass(15s);
         t.add(TimerPhaseRestarted{});
         t.pass(5s);
         t.add(TimerPhaseRestarted{});
         t.pass(10s);
         t.add(TimerStopped{});
       },
       {"started A 3 phases 0s..60s", "extended A #0 +60 0s..120s 120 left", "restarted A #0 15s..135s 15 run before",
        "restarted A #0 20s..140s 20 run before", "ended A #0 focus stopped 0s..30s ran 30/60 +60",
        "gone A stopped 30s"},
       "initial"},
      {"nothing to restart: no session, a wait, a completed session",
       [](Told& t) {
         t.add(TimerPhaseRestarted{});
         t.start(3, Told::myself());
         t.pass(1min);
         // The phase waits and has not begun, so there is nothing to run again. The two skips then
         // pass the waiting break and the focus phase after it, which leaves a completed session
         // for the last try.
         t.add(TimerPhaseRestarted{});
         t.add(TimerSkipped{});
         t.add(TimerSkipped{});
         t.add(TimerPhaseRestarted{});
       },
       {"started A 3 phases 0s..60s", "ended A #0 focus completed 0s..60s ran 60/60",
        "next A #1 60s..none 60 left waiting", "ended A #1 break skipped 60s..60s ran 0/60",
        "next A #2 60s..120s 60 left", "ended A #2 focus skipped 60s..60s ran 0/60", "completed A 60s"},
       "completed"},
  };
  expectEach(cases);
}

// A machine that slept without saying so is seen from the gap between two ticks, with the rule on:
// the focus phase pauses as of the tick before, asleep, and the person is back at once, before
// the phase could run out in its sleep. With the rule off, or in a break, or a gap under a minute,
// every phase runs as it always did.
TEST(TimerRecords, SeeASleepNobodyAnnouncedOnlyWithTheRuleOn) {
  const struct Case {
    const char* name;
    // Given to the timer before the life begins.
    bool rule;
    std::function<void(Told&)> life;
    std::vector<std::string> told;
    std::string finally;
  } cases[] = {
      {"rule on, asleep for ten minutes in focus: paused as of the tick before", true,
       [](Told& t) {
         t.start(3);
         t.pass(20s);
         // Time passes here without ticks. The tick after the next second sees a gap of 600 + 1 =
         // 601 seconds, takes the tick at 20s as the moment of leaving and tells the return at
         // 621s.
         t.f.time->suspend(10min);
         t.pass(1s);
       },
       {"started A 3 phases 0s..60s", "left A #0 20s asleep", "paused A #0 20s 40 left away asleep",
        "back A #0 621s after 601"},
       "paused #0 40/60 end none away asleep since 20s back 621s"},
      {"rule off, the same sleep: the phase ran out in it", false,
       [](Told& t) {
         t.start(3);
         t.pass(20s);
         // Without the rule the same gap counts as running time. The end is seen only at 621s, so
         // the phase ends there and the break starts there, but the run is held to its 60 seconds.
         t.f.time->suspend(10min);
         t.pass(1s);
       },
       {"started A 3 phases 0s..60s", "ended A #0 focus completed 0s..621s ran 60/60", "next A #1 621s..681s 60 left"},
       "running #1 60/60 end 681s"},
      {"rule on, a gap of a minute exactly counts", true,
       [](Told& t) {
         t.start(3);
         t.pass(10s);
         // Adds up to 60 with the second that follows, the shortest gap taken for sleep.
         t.f.time->suspend(59s);
         t.pass(1s);
       },
       {"started A 3 phases 0s..60s", "left A #0 10s asleep", "paused A #0 10s 50 left away asleep",
        "back A #0 70s after 60"},
       "paused #0 50/60 end none away asleep since 10s back 70s"},
      {"rule on, a gap under a minute is no sleep", true,
       [](Told& t) {
         t.start(3);
         t.pass(10s);
         // Gives a gap of 59 seconds. The phase simply ran out while no tick came, so it ends at
         // 69s, when the next tick notices.
         t.f.time->suspend(58s);
         t.pass(1s);
       },
       {"started A 3 phases 0s..60s", "ended A #0 focus completed 0s..69s ran 60/60", "next A #1 69s..129s 60 left"},
       "running #1 60/60 end 129s"},
      {"rule on, asleep in a break: it runs on", true,
       [](Told& t) {
         t.start(3);
         t.pass(70s);
         // Only focus phases pause for a sleep, so no absence is told. The break ends at the first
         // tick after it, at 70 + 601 = 671s.
         t.f.time->suspend(10min);
         t.pass(1s);
       },
       {"started A 3 phases 0s..60s", "ended A #0 focus completed 0s..60s ran 60/60", "next A #1 60s..120s 60 left",
        "ended A #1 break completed 60s..671s ran 60/60", "next A #2 671s..731s 60 left"},
       "running #2 60/60 end 731s"},
      {"rule on, a pause is no sleep: resumed long after, the phase runs", true,
       [](Told& t) {
         t.start(3);
         t.pass(10s);
         t.add(TimerPaused{});
         // No phase is counting during a pause, so these ten minutes must not be measured as a gap
         // at the resume. The phase goes on with its 50 seconds and ends at 660s.
         t.pass(10min);
         t.add(TimerResumed{});
         t.pass(5s);
       },
       {"started A 3 phases 0s..60s", "paused A #0 10s 50 left", "resumed A #0 610s..660s"},
       "running #0 45/60 end 660s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Told t;
    // Set before the session starts, so that the rule is the same over the whole life.
    t.f.timer->setPausesWhenAway(c.rule);
    c.life(t);
    EXPECT_EQ(t.lines, c.told);
    EXPECT_EQ(t.state(), c.finally);
  }
}

}  // namespace
}  // namespace kestrow

namespace kestrow {
namespace {

// A session paused for the person's absence, or restarted, is kept across a restart with what it
// counted of its phase: taken up, it stands where it stood (an absence still under way when Kestrow
// closed ends when it is taken up) and its phase ends with its time away and both its runs.
TEST(TimerRecords, KeepTimeAwayAndRestartsAcrossARestart) {
  const struct Case {
    const char* name;
    std::function<void(Told&)> life;
    // What the first run leaves behind, checked before the restart so that a failure shows whether
    // saving or restoring is at fault.
    std::string kept;
    // Counted from the start of the first run, so it must be later than the moment the first run
    // ends.
    std::chrono::seconds reopenedAt;
    std::function<void(Told&)> then;
    // Holds the second run's records only; those told before the restart are not compared.
    std::vector<std::string> told;
    std::string finally;
    std::string keptFinally;
  } cases[] = {
      {"paused for absence and back, then resumed after the restart",
       [](Told& t) {
         t.start(3);
         t.pass(10s);
         t.leave(AwayReason::idle);
         t.pass(20s);
         // The absence is closed in the file, 20 seconds of it, so the time until the reopening at
         // 100s does not count as away.
         t.back();
       },
       "paused #0 from 0s 50 left away idle since 10s back 30s, 20s away", 100s,
       [](Told& t) {
         t.add(TimerResumed{});
         t.pass(50s);
       },
       {"restored A #0 0s..none 50 left", "resumed A #0 100s..150s",
        "ended A #0 focus completed 0s..150s ran 60/60 away 20", "next A #1 150s..210s 60 left"},
       "running #1 60/60 end 210s", "running #1 from 150s end 210s"},
      {"closed while still away: taken up, the person is back, and the time until then was away",
       [](Told& t) {
         t.start(3);
         t.pass(10s);
         t.leave(AwayReason::locked);
         // The file holds no return, so the absence lasts until the reopening: from 10s to 100s,
         // 90 seconds. Stopping clears the store, hence "none" at the end.
         t.pass(20s);
       },
       "paused #0 from 0s 50 left away locked since 10s", 100s, [](Told& t) { t.add(TimerStopped{}); },
       {"restored A #0 0s..none 50 left", "ended A #0 focus stopped 0s..100s ran 10/60 away 90",
        "gone A stopped 100s"},
       "initial", "none"},
      {"closed while still away: the page and the file say since when and until when",
       [](Told& t) {
         t.start(3);
         t.pass(10s);
         // Closed at the very moment of leaving. Nothing happens after the reopening, so the last
         // line shows what restoring alone writes: a return at 70s and 60 seconds away.
         t.leave(AwayReason::asleep);
       },
       "paused #0 from 0s 50 left away asleep since 10s", 70s, [](Told&) {}, {"restored A #0 0s..none 50 left"},
       "paused #0 50/60 end none away asleep since 10s back 70s",
       "paused #0 from 0s 50 left away asleep since 10s back 70s, 60s away"},
      {"restarted, then closed: the run before is kept",
       [](Told& t) {
         t.start(3);
         t.pass(20s);
         // The new end is 80s and the 20 seconds already run are stored apart. Reopened at 40s,
         // the phase has 40 left and ends with 20 + 60 = 80 run.
         t.add(TimerPhaseRestarted{});
         t.pass(10s);
       },
       "running #0 from 0s end 80s, 20s run before", 40s, [](Told& t) { t.pass(40s); },
       {"restored A #0 0s..80s 40 left", "ended A #0 focus completed 0s..80s ran 80/60", "next A #1 80s..140s 60 left"},
       "running #1 60/60 end 140s", "running #1 from 80s end 140s"},
      {"restarted, and its phase passed while Kestrow was closed",
       [](Told& t) {
         t.start(3);
         t.pass(20s);
         // At the reopening, 100s, the phase has been over for 20 seconds. Its record still
         // includes the run before the restart, and the break that began at 80s has 40 seconds
         // left.
         t.add(TimerPhaseRestarted{});
       },
       "running #0 from 0s end 80s, 20s run before", 100s, [](Told&) {},
       {"ended A #0 focus restored 0s..80s ran 80/60", "restored A #1 80s..140s 40 left"},
       "running #1 40/60 end 140s", "running #1 from 80s end 140s"},
      {"away in a break and back, then closed: the break keeps its time away",
       [](Told& t) {
         t.start(3);
         t.pass(70s);
         t.leave(AwayReason::idle);
         t.pass(10s);
         // Breaks do not pause, so the file holds a running phase with its 10 seconds away. They
         // must survive the restart to appear when the break ends at 120s.
         t.back();
       },
       "running #1 from 60s end 120s, 10s away", 90s, [](Told& t) { t.pass(30s); },
       {"restored A #1 60s..120s 30 left", "ended A #1 break completed 60s..120s ran 60/60 away 10",
        "next A #2 120s..180s 60 left"},
       "running #2 60/60 end 180s", "running #2 from 120s end 180s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Stands for the program before it closed; its clock stays where the life left it.
    Told before;
    c.life(before);
    EXPECT_EQ(before.keptLine(), c.kept);
    // Stands for the program opened again. Its clock begins at the same instant as the first
    // one's, so stored times print as the same seconds, and its letters begin anew, so the session
    // is A once more.
    Told after;
    // Has to come before the restore, which judges by the current time which phases have passed
    // and how much is left.
    after.pass(c.reopenedAt);
    // Copies only the stored session: the two runs have separate stores, so what the second writes
    // cannot touch the first.
    after.store->kept = before.store->kept;
    // Stops the whole test when it fails, since the remaining checks of this case would have no
    // session to look at; later cases do not run then.
    ASSERT_TRUE(after.keeper.restore().has_value());
    FakeTime::settle();
    c.then(after);
    EXPECT_EQ(after.lines, c.told);
    EXPECT_EQ(after.state(), c.finally);
    // Shows that the second run goes on saving after it has restored, and not just that it could
    // read.
    EXPECT_EQ(after.keptLine(), c.keptFinally);
  }
}

}  // namespace
}  // namespace kestrow
