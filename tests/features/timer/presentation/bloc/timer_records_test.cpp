#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "features/timer/presentation/bloc/timer_bloc.h"
#include "features/timer/presentation/session/session_keeper.h"
#include "support/frame_fixture.h"

namespace kestrow {
namespace {

using namespace std::chrono_literals;
using testing::FakeTime;

// Holds one stored session to take up, and keeps whatever is written.
struct OneStoredSession final : TimerRepository {
  StoredSessionRead kept = NoStoredSession{};
  SessionClaim claimSession() override { return SessionOwned{}; }
  StoredSessionRead loadSession() override { return kept; }
  std::optional<SessionStoreProblem> saveSession(const StoredSession& session) override {
    kept = session;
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
  testing::FrameFixture f;
  std::shared_ptr<OneStoredSession> store = std::make_shared<OneStoredSession>();
  SessionKeeper keeper{f.timer, store, f.time, {}};
  platform::DateTime origin = f.time->now();
  std::vector<std::string> lines;
  std::map<std::string, std::string> names;
  platform::Subscription records =
      f.timer->subscribeRecords([this](const SessionRecord& r) { lines.push_back(line(r)); });

  std::string at(const platform::DateTime& instant) const {
    const auto seconds = (instant.microsecondsSinceEpoch - origin.microsecondsSinceEpoch) / 1'000'000;
    return std::to_string(seconds) + "s";
  }
  std::string at(const std::optional<platform::DateTime>& instant) const {
    return instant ? at(*instant) : "none";
  }
  std::string name(const std::string& id) {
    if (id == "kept") return id;
    const auto [found, added] = names.emplace(id, std::string(1, static_cast<char>('A' + names.size())));
    return found->second;
  }
  static std::string kind(SessionPhaseType type) {
    return type == SessionPhaseType::focus ? "focus" : "break";
  }

  std::string line(const SessionRecord& record) {
    return std::visit(
        [this](const auto& r) -> std::string {
          using R = std::decay_t<decltype(r)>;
          const std::string session = name(r.sessionId);
          if constexpr (std::is_same_v<R, SessionStarted>) {
            return "started " + session + " " + std::to_string(r.phases.size()) + " phases " + at(r.at) +
                   ".." + at(r.endsAt);
          } else if constexpr (std::is_same_v<R, PhaseEnded>) {
            return "ended " + session + " #" + std::to_string(r.index) + " " + kind(r.type) + " " +
                   toString(r.outcome) + " " + at(r.startedAt) + ".." + at(r.endedAt) + " ran " +
                   std::to_string(r.secondsRun) + "/" + std::to_string(r.plannedSeconds) +
                   (r.longBreak ? " long" : "");
          } else if constexpr (std::is_same_v<R, PhaseStarted>) {
            return "next " + session + " #" + std::to_string(r.index) + " " + at(r.at) + ".." + at(r.endsAt) +
                   " " + std::to_string(r.remainingSeconds) + " left";
          } else if constexpr (std::is_same_v<R, SessionPaused>) {
            return "paused " + session + " #" + std::to_string(r.index) + " " + at(r.at) + " " +
                   std::to_string(r.remainingSeconds) + " left";
          } else if constexpr (std::is_same_v<R, SessionResumed>) {
            return "resumed " + session + " #" + std::to_string(r.index) + " " + at(r.at) + ".." +
                   at(r.endsAt);
          } else if constexpr (std::is_same_v<R, PhaseMoved>) {
            return "moved " + session + " #" + std::to_string(r.index) + " " + at(r.startedAt) + ".." +
                   at(r.endsAt);
          } else if constexpr (std::is_same_v<R, SessionCompleted>) {
            return "completed " + session + " " + at(r.at);
          } else if constexpr (std::is_same_v<R, SessionEnded>) {
            return std::string("gone ") + session + " " +
                   (r.reason == SessionEndReason::stopped ? "stopped" : "replaced") + " " + at(r.at);
          } else if constexpr (std::is_same_v<R, PhaseExtended>) {
            return "extended " + session + " #" + std::to_string(r.index) + " +" + std::to_string(r.secondsAdded) +
                   " " + at(r.at) + ".." + at(r.endsAt) + " " + std::to_string(r.remainingSeconds) + " left";
          } else {
            static_assert(std::is_same_v<R, SessionRestored>);
            return "restored " + session + " #" + std::to_string(r.index) + " " + at(r.phaseStartedAt) +
                   ".." + at(r.endsAt) + " " + std::to_string(r.remainingSeconds) + " left" +
                   (r.completed ? " completed" : "");
          }
        },
        record);
  }

  void start(std::int64_t minutes, SessionShape shape = {}) {
    f.timer->add(TimerStarted{minutes,
                              AppSettings({.focusDurationMinutes = 1,
                                           .breakDurationMinutes = 1,
                                           .soundEnabled = false,
                                           .notificationsEnabled = false}),
                              shape});
    FakeTime::settle();
  }
  // Focus 1, break 1, focus 1, and a long break of 5 minutes.
  void startWithALongBreak() { start(8, SessionShape{.longBreaks = {true, 2, 5}}); }
  void add(TimerEvent event) {
    f.timer->add(std::move(event));
    FakeTime::settle();
  }
  void pass(std::chrono::milliseconds span) {
    f.time->advance(span);
    FakeTime::settle();
  }
  // A session of the last run: focus 25, break 5 (or a long one of 15), focus 25, its first phase
  // begun `began` seconds ago and running until `ends`.
  void takeUp(std::int64_t began, std::int64_t ends, bool longBreak = false) {
    StoredSession session;
    session.sessionId = "kept";
    session.status = StoredSession::Status::running;
    session.phases = {{SessionPhaseType::focus, 25},
                      longBreak ? SessionPhase{SessionPhaseType::breakTime, 15, true}
                                : SessionPhase{SessionPhaseType::breakTime, 5},
                      {SessionPhaseType::focus, 25}};
    session.phaseIndex = 0;
    session.phaseStartedAt = origin.add(std::chrono::seconds(began));
    session.endTime = origin.add(std::chrono::seconds(ends));
    session.soundEnabled = false;
    session.notificationsEnabled = false;
    store->kept = session;
    ASSERT_TRUE(keeper.restore().has_value());
    FakeTime::settle();
  }
};

// Over a session's life the timer tells exactly what happened, once and in order, and nothing for
// the ticks in between; a phase that ends ends where the next one starts.
TEST(TimerRecords, TellEachThingThatHappensToASessionOnceAndInOrder) {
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
         t.pass(3min + 1s);
       },
       {"started A 3 phases 0s..60s", "ended A #0 focus completed 0s..60s ran 60/60",
        "next A #1 60s..120s 60 left", "ended A #1 break completed 60s..120s ran 60/60",
        "next A #2 120s..180s 60 left", "ended A #2 focus completed 120s..180s ran 60/60",
        "completed A 180s"}},
      {"paused and resumed: the pause does not count",
       [](Told& t) {
         t.start(3);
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
         t.pass(1min);
       },
       {"started A 3 phases 0s..60s", "ended A #0 focus stopped 0s..20s ran 20/60", "gone A stopped 20s"}},
      {"stopped while paused",
       [](Told& t) {
         t.start(3);
         t.pass(20s);
         t.add(TimerPaused{});
         t.pass(1min);
         t.add(TimerStopped{});
       },
       {"started A 3 phases 0s..60s", "paused A #0 20s 40 left", "ended A #0 focus stopped 0s..80s ran 20/60",
        "gone A stopped 80s"}},
      {"replaced by a new start",
       [](Told& t) {
         t.start(3);
         t.pass(20s);
         t.start(1);
       },
       {"started A 3 phases 0s..60s", "ended A #0 focus replaced 0s..20s ran 20/60", "gone A replaced 20s",
        "started B 1 phases 20s..80s"}},
      {"stopped once complete: no phase is under way",
       [](Told& t) {
         t.start(1);
         t.pass(1min);
         t.pass(20s);
         t.add(TimerStopped{});
       },
       {"started A 1 phases 0s..60s", "ended A #0 focus completed 0s..60s ran 60/60", "completed A 60s",
        "gone A stopped 80s"}},
      {"the wall clock set forward while a phase runs",
       [](Told& t) {
         t.start(1);
         t.pass(10s);
         t.f.time->jumpClock(1h);
         t.pass(1s);
         t.pass(49s);
       },
       {"started A 1 phases 0s..60s", "moved A #0 3600s..3660s",
        "ended A #0 focus completed 3600s..3660s ran 60/60", "completed A 3660s"}},
      {"taken up with a phase passed while Kestrow was closed",
       [](Told& t) {
         t.takeUp(-1620, -120);
         t.pass(3min);
       },
       {"ended kept #0 focus restored -1620s..-120s ran 1500/1500", "restored kept #1 -120s..180s 180 left",
        "ended kept #1 break completed -120s..180s ran 300/300", "next kept #2 180s..1680s 1500 left"}},
      {"taken up while a session is under way: that one gives way first",
       [](Told& t) {
         t.start(3);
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
       [](Told& t) { t.takeUp(-2400, -900, true); },
       {"ended kept #0 focus restored -2400s..-900s ran 1500/1500",
        "ended kept #1 break restored -900s..0s ran 900/900 long", "restored kept #2 0s..1500s 1500 left"}},
      {"taken up long after it was over: only the phases are told",
       [](Told& t) { t.takeUp(-90000, -88500); },
       {"ended kept #0 focus restored -90000s..-88500s ran 1500/1500",
        "ended kept #1 break restored -88500s..-88200s ran 300/300",
        "ended kept #2 focus restored -88200s..-86700s ran 1500/1500"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Told t;
    c.life(t);
    EXPECT_EQ(t.lines, c.told);
  }
}

}  // namespace
}  // namespace kestrow
