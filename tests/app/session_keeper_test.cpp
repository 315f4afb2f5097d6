#include "features/timer/presentation/session/session_keeper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/phase_recording.h"
#include "features/history/domain/usecases/export_history.h"
#include "features/timer/presentation/bloc/timer_bloc.h"
#include "support/frame_fixture.h"

namespace kestrow {
namespace {

using namespace std::chrono_literals;
using Status = StoredSession::Status;

// Keeps the session in memory, and can be told to fail as a full disk would.
struct FakeTimerRepository final : TimerRepository {
  StoredSessionRead kept = NoStoredSession{};
  std::vector<StoredSession> saves;
  int clears = 0;
  bool failing = false;
  std::function<void()> onSave;

  SessionClaim claim = SessionOwned{};
  int loads = 0;

  SessionClaim claimSession() override { return claim; }
  StoredSessionRead loadSession() override {
    ++loads;
    return kept;
  }
  std::optional<SessionStoreProblem> saveSession(const StoredSession& session) override {
    if (failing) return SessionStoreProblem{"cannot write the session: disk full"};
    if (onSave) onSave();
    saves.push_back(session);
    kept = session;
    return std::nullopt;
  }
  std::optional<SessionStoreProblem> clearSession() override {
    if (failing) return SessionStoreProblem{"cannot remove the session file"};
    ++clears;
    kept = NoStoredSession{};
    return std::nullopt;
  }
};

// Keeps the phases in a list.
struct ListHistory final : HistoryRepository {
  std::vector<PhaseRecord> phases;
  std::optional<HistoryProblem> status() const noexcept override { return std::nullopt; }
  std::optional<HistoryProblem> record(const PhaseRecord& phase) noexcept override {
    phases.push_back(phase);
    return std::nullopt;
  }
  HistoryResult<std::vector<PhaseRecord>> phasesOnDays(QDate, QDate) noexcept override { return phases; }
  HistoryResult<std::int64_t> completedFocusDaysEndingOn(QDate, std::int64_t) noexcept override {
    return std::int64_t{0};
  }
  HistoryResult<std::vector<PhaseRecord>> phasesSince(std::optional<QDate>) noexcept override { return phases; }
  std::optional<HistoryProblem> clear() noexcept override {
    phases.clear();
    return std::nullopt;
  }
  std::int64_t waitingPhases() const noexcept override { return 0; }
};

struct KeeperFixture : testing::FrameFixture {
  std::shared_ptr<FakeTimerRepository> repository = std::make_shared<FakeTimerRepository>();
  std::vector<std::string> reports;
  SessionKeeper keeper{timer, repository, time, [this](const std::string& line) { reports.push_back(line); }};
  // Wired as start-up wires them: the history's recorder follows the timer beside the keeper.
  std::shared_ptr<PhaseRecorder> recorder =
      std::make_shared<PhaseRecorder>([this](const std::string& line) { reports.push_back(line); });
  PhaseRecording recording{*timer, keeper, recorder};

  void start(std::int64_t minutes, AppSettings settings = AppSettings()) {
    timer->add(TimerStarted{minutes, settings});
    testing::FakeTime::settle();
  }
  void add(TimerEvent event) {
    timer->add(std::move(event));
    testing::FakeTime::settle();
  }
  void pass(std::chrono::milliseconds span) {
    time->advance(span);
    testing::FakeTime::settle();
  }
  platform::DateTime inSeconds(std::int64_t seconds) const {
    return time->now().add(std::chrono::seconds(seconds));
  }
};

// Every change of the session is stored once, with what it takes to take it up again; the ticks
// in between store nothing, and the stop forgets it.
TEST(SessionKeeper, StoresEachChangeOfTheSessionAndNotTheTicks) {
  KeeperFixture f;
  AppSettings::Fields quiet;
  quiet.soundEnabled = false;
  f.start(30, AppSettings(quiet));  // focus 25, break 5
  ASSERT_EQ(f.repository->saves.size(), 1U);
  const StoredSession first = f.repository->saves.back();
  EXPECT_EQ(first.status, Status::running);
  EXPECT_EQ(first.phases, f.timer->state().phases);
  EXPECT_EQ(first.phaseIndex, 0);
  EXPECT_EQ(first.endTime, f.timer->state().targetEndTime);
  EXPECT_EQ(first.phaseStartedAt, f.time->now());
  EXPECT_FALSE(first.soundEnabled);
  EXPECT_TRUE(first.notificationsEnabled);
  EXPECT_FALSE(first.sessionId.empty());

  f.pass(10s);
  EXPECT_EQ(f.repository->saves.size(), 1U) << "ticks are not stored";
  f.add(TimerPaused{});
  ASSERT_EQ(f.repository->saves.size(), 2U);
  EXPECT_EQ(f.repository->saves.back().status, Status::paused);
  EXPECT_EQ(f.repository->saves.back().remainingSeconds, 25 * 60 - 10);
  EXPECT_EQ(f.repository->saves.back().endTime, std::nullopt);
  f.pass(1h);
  f.add(TimerResumed{});
  ASSERT_EQ(f.repository->saves.size(), 3U);
  EXPECT_EQ(f.repository->saves.back().endTime, f.inSeconds(25 * 60 - 10));
  EXPECT_EQ(f.repository->saves.back().phaseStartedAt, first.phaseStartedAt) << "the same phase";

  f.pass(25min);
  const StoredSession onBreak = f.repository->saves.back();
  EXPECT_EQ(onBreak.phaseIndex, 1);
  EXPECT_EQ(onBreak.status, Status::running);
  EXPECT_EQ(onBreak.sessionId, first.sessionId);
  f.pass(5min);
  EXPECT_EQ(f.repository->saves.back().status, Status::completed);
  ASSERT_TRUE(f.repository->saves.back().endTime.has_value()) << "when it completed";
  EXPECT_LE(f.repository->saves.back().endTime->microsecondsSinceEpoch, f.time->now().microsecondsSinceEpoch);
  EXPECT_GE(f.repository->saves.back().endTime->microsecondsSinceEpoch, onBreak.endTime->microsecondsSinceEpoch);
  const auto savesWhenCompleted = f.repository->saves.size();
  f.pass(1min);
  EXPECT_EQ(f.repository->saves.size(), savesWhenCompleted);

  f.start(25);
  EXPECT_NE(f.repository->saves.back().sessionId, first.sessionId) << "a new session, a new id";
  f.add(TimerStopped{});
  EXPECT_EQ(f.repository->clears, 1);
  EXPECT_EQ(f.repository->kept, StoredSessionRead(NoStoredSession{}));
  EXPECT_TRUE(f.reports.empty());
}

// A store that fails is said once, however many writes fail after it, and the timer runs on; once
// a write works, the next failure is said again.
TEST(SessionKeeper, AFailingStoreIsReportedOnceAndTheTimerRunsOn) {
  KeeperFixture f;
  f.repository->failing = true;
  f.start(30);
  f.add(TimerPaused{});
  f.add(TimerResumed{});
  f.add(TimerStopped{});
  f.start(30);
  EXPECT_EQ(f.reports, std::vector<std::string>{"cannot write the session: disk full"});
  EXPECT_EQ(f.timer->state().status, TimerStatus::running);
  f.repository->failing = false;
  f.add(TimerPaused{});
  f.repository->failing = true;
  f.add(TimerResumed{});
  EXPECT_EQ(f.reports.size(), 2U);
}

StoredSession storedAt(platform::DateTime phaseStart, Status status, std::int64_t index,
                       std::optional<platform::DateTime> end, std::int64_t remaining = 0) {
  StoredSession session;
  session.sessionId = "kept";
  session.status = status;
  session.phases = {{SessionPhaseType::focus, 25}, {SessionPhaseType::breakTime, 5}, {SessionPhaseType::focus, 25}};
  session.phaseIndex = index;
  session.phaseStartedAt = phaseStart;
  session.endTime = end;
  session.remainingSeconds = remaining;
  session.notificationsEnabled = false;
  return session;
}

// The stored session stands where the wall clock puts it before the first screen, runs on from
// there, and the notification says what passed while Kestrow was closed.
TEST(SessionKeeper, TakesTheStoredSessionUpAgain) {
  struct Case {
    const char* name;
    std::function<StoredSession(const KeeperFixture&)> stored;
    TimerStatus status;
    std::int64_t index;
    std::int64_t remaining;
    const char* message;  // "" for none
  };
  const Case cases[] = {
      {"running, its phase not over",
       [](const KeeperFixture& f) { return storedAt(f.inSeconds(-600), Status::running, 0, f.inSeconds(900)); },
       TimerStatus::running, 0, 900, ""},
      {"running, a phase over meanwhile",
       [](const KeeperFixture& f) { return storedAt(f.inSeconds(-1620), Status::running, 0, f.inSeconds(-120)); },
       TimerStatus::running, 1, 180, "1 phase passed; your break is on now."},
      {"all over within the hour",
       [](const KeeperFixture& f) {
         return storedAt(f.inSeconds(-4000), Status::running, 0, f.inSeconds(-2500));
       },
       TimerStatus::completed, 2, 0, "3 phases passed and the session is complete."},
      {"all over long ago",
       [](const KeeperFixture& f) { return storedAt(f.inSeconds(-90000), Status::running, 0, f.inSeconds(-88500)); },
       TimerStatus::initial, -1, 0, ""},
      {"paused",
       [](const KeeperFixture& f) { return storedAt(f.inSeconds(-90000), Status::paused, 2, std::nullopt, 754); },
       TimerStatus::paused, 2, 754, ""},
      {"running, a phase over meanwhile, waiting for the person at the next",
       [](const KeeperFixture& f) {
         StoredSession session = storedAt(f.inSeconds(-1620), Status::running, 0, f.inSeconds(-120));
         session.startPhasesMyself = true;
         return session;
       },
       TimerStatus::paused, 1, 300, "1 phase passed; your break is ready to start."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeeperFixture f;
    f.repository->kept = c.stored(f);
    const auto restored = f.keeper.restore();
    ASSERT_TRUE(restored.has_value());
    // No settling: the state stands before anything else runs.
    const TimerState& state = f.timer->state();
    EXPECT_EQ(state.status, c.status);
    EXPECT_EQ(state.currentPhaseIndex, c.index);
    EXPECT_EQ(state.remainingSeconds, c.remaining);
    EXPECT_EQ(SessionKeeper::whileClosedMessage(*restored, state).value_or(""), c.message);
    if (c.status == TimerStatus::initial) {
      EXPECT_EQ(f.repository->clears, 1) << "a session not shown again is forgotten";
    } else {
      EXPECT_EQ(std::get<StoredSession>(f.repository->kept).sessionId, "kept");
      EXPECT_FALSE(f.timer->settings().notificationsEnabled()) << "the session's own switches";
    }
  }

  // Taken up running, the countdown goes on and moves on at the phase's end.
  KeeperFixture f;
  f.repository->kept = storedAt(f.inSeconds(-1490), Status::running, 0, f.inSeconds(10));
  ASSERT_TRUE(f.keeper.restore().has_value());
  f.pass(5s);
  EXPECT_EQ(f.timer->state().remainingSeconds, 5);
  f.pass(6s);
  EXPECT_EQ(f.timer->state().currentPhaseIndex, 1);
  EXPECT_EQ(std::get<StoredSession>(f.repository->kept).phaseIndex, 1);
}

// A long break stays long across a restart: stored with its flag, taken up as a long break, and
// said so when it began while Kestrow was closed.
TEST(SessionKeeper, ALongBreakIsStillLongWhenTakenUpAgain) {
  KeeperFixture before;
  before.add(TimerStarted{70, AppSettings(), SessionShape{.longBreaks = {true, 2, 15}}});
  ASSERT_FALSE(before.repository->saves.empty());
  StoredSession stored = before.repository->saves.back();
  ASSERT_EQ(stored.phases, before.timer->state().phases);
  ASSERT_EQ(stored.phases.size(), 4);
  EXPECT_TRUE(stored.phases[3].longBreak);

  KeeperFixture after;
  stored.phaseIndex = 2;
  stored.phaseStartedAt = after.inSeconds(-1560);
  stored.endTime = after.inSeconds(-60);
  after.repository->kept = stored;
  const auto restored = after.keeper.restore();
  ASSERT_TRUE(restored.has_value());
  const TimerState& state = after.timer->state();
  EXPECT_EQ(state.currentPhaseIndex, 3);
  EXPECT_EQ(state.remainingSeconds, 840);
  EXPECT_TRUE(state.currentPhaseIsLongBreak());
  EXPECT_EQ(SessionKeeper::whileClosedMessage(*restored, state).value_or(""),
            "1 phase passed; your long break is on now.");
}

// Every phase that ends is recorded once, with how it ended and how long it ran: run out at its
// end time, cut short by a stop or a new start, or run out while Kestrow was closed (kept until
// the history is there).
TEST(SessionKeeper, RecordsEveryPhaseThatEnds) {
  KeeperFixture f;
  f.repository->kept = storedAt(f.inSeconds(-1560), Status::running, 0, f.inSeconds(-60));
  const auto startedAt = f.inSeconds(-1560);
  const auto ranOutAt = f.inSeconds(-60);
  auto history = std::make_shared<ListHistory>();
  std::size_t recordedWhenStored = 0;
  f.repository->onSave = [&] { recordedWhenStored = history->phases.size(); };
  f.recorder->expectHistory([&] { return history; });
  ASSERT_TRUE(f.keeper.restore().has_value());
  testing::FakeTime::settle();
  // The session moved past the passed phase: the history was opened early, and the phase recorded
  // before the session was stored.
  ASSERT_EQ(f.repository->saves.size(), 1U);
  EXPECT_EQ(f.repository->saves.back().phaseIndex, 1);
  EXPECT_EQ(recordedWhenStored, 1U);
  f.recorder->setHistory(history);
  ASSERT_EQ(history->phases.size(), 1U);
  EXPECT_EQ(history->phases[0].sessionId, "kept");
  EXPECT_EQ(history->phases[0].outcome, PhaseOutcome::restored);
  EXPECT_EQ(history->phases[0].start, startedAt);
  EXPECT_EQ(history->phases[0].end, ranOutAt);
  EXPECT_EQ(history->phases[0].secondsRun, 1500);

  f.pass(2min);  // the restored break (4 minutes left) runs on
  f.add(TimerStopped{});
  ASSERT_EQ(history->phases.size(), 2U);
  EXPECT_EQ(history->phases[1].type, SessionPhaseType::breakTime);
  EXPECT_EQ(history->phases[1].outcome, PhaseOutcome::stopped);
  EXPECT_EQ(history->phases[1].secondsRun, 180);
  EXPECT_EQ(history->phases[1].end, f.time->now());

  f.start(30);
  const auto focusStart = f.time->now();
  const auto focusEnd = f.timer->state().targetEndTime;
  f.pass(25min + 1s);
  ASSERT_EQ(history->phases.size(), 3U);
  EXPECT_EQ(history->phases[2].outcome, PhaseOutcome::completed);
  EXPECT_EQ(history->phases[2].start, focusStart);
  EXPECT_EQ(history->phases[2].end, focusEnd) << "the tick on time saw it end at its end time";
  EXPECT_EQ(history->phases[2].secondsRun, 1500);
  EXPECT_NE(history->phases[2].sessionId, "kept");
  f.add(TimerPaused{});
  f.pass(10min);
  f.start(60);
  ASSERT_EQ(history->phases.size(), 4U);
  EXPECT_EQ(history->phases[3].outcome, PhaseOutcome::replaced);
  EXPECT_LE(history->phases[3].secondsRun, 1) << "paused at once: the ten minutes paused do not count";
  f.pass(25min + 1s);
  std::vector<PhaseOutcome> outcomes;
  for (const auto& phase : history->phases) outcomes.push_back(phase.outcome);
  EXPECT_EQ(outcomes, (std::vector<PhaseOutcome>{PhaseOutcome::restored, PhaseOutcome::stopped, PhaseOutcome::completed,
                                                 PhaseOutcome::replaced, PhaseOutcome::completed}));
}

// A phase's record ends where the next one's starts, in the records and in their CSV, also when
// the tick that ends a phase comes late: the next phase's end is then placed from that late tick,
// and the tick that ends it comes within its last second, before the end it was planned with.
TEST(SessionKeeper, RecordsEachPhaseEndingWhereTheNextStarts) {
  KeeperFixture f;
  auto history = std::make_shared<ListHistory>();
  f.recorder->setHistory(history);
  std::optional<platform::DateTime> completedAt;
  const auto watch = f.timer->subscribe([&](const TimerState& state) {
    if (state.status == TimerStatus::completed && !completedAt) completedAt = f.time->now();
  });
  f.start(3, AppSettings(AppSettings::Fields{.focusDurationMinutes = 1, .breakDurationMinutes = 1}));
  ASSERT_EQ(f.timer->state().phases.size(), 3);
  f.pass(59500ms);
  f.time->freeze(1s);  // Kestrow stopped for a moment: the focus phase's last tick comes 0.5 s late
  f.pass(3min);
  ASSERT_EQ(f.timer->state().status, TimerStatus::completed);

  ASSERT_EQ(history->phases.size(), 3U);
  for (std::size_t index = 0; index < history->phases.size(); ++index) {
    SCOPED_TRACE(index);
    const auto& phase = history->phases[index];
    EXPECT_EQ(phase.outcome, PhaseOutcome::completed);
    EXPECT_LE(phase.start.microsecondsSinceEpoch, phase.end.microsecondsSinceEpoch);
    if (index + 1 < history->phases.size()) {
      EXPECT_EQ(phase.end, history->phases[index + 1].start) << "a gap or an overlap";
    }
  }
  ASSERT_TRUE(completedAt.has_value());
  EXPECT_EQ(history->phases.back().end, *completedAt) << "the last phase ends when it was seen ending";

  // The export says the same: each line's end is the next line's start.
  std::vector<std::pair<std::string, std::string>> spans;
  std::istringstream lines(historyCsv(history->phases));
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
    ASSERT_EQ(fields.size(), 12U) << line;
    spans.emplace_back(fields[3], fields[4]);
  }
  ASSERT_EQ(spans.size(), 3U);
  for (std::size_t index = 0; index + 1 < spans.size(); ++index) {
    EXPECT_EQ(spans[index].second, spans[index + 1].first) << "CSV line " << index + 2;
  }
}

// A session another Kestrow keeps is not this one's: it says so once, takes nothing up and stores
// nothing, while its own sessions run and their phases still go into the history. A claim that
// could not be made is said, and the keeper goes on as the one that keeps the session.
TEST(SessionKeeper, LeavesASessionAnotherKestrowKeepsAlone) {
  KeeperFixture f;
  f.repository->kept = storedAt(f.inSeconds(-60), Status::running, 0, f.inSeconds(1440));
  const std::string held = "another Kestrow (process 4242) keeps the session in /state/Kestrow/session.json";
  f.repository->claim = SessionHeldElsewhere{held, 4242};
  auto history = std::make_shared<ListHistory>();
  f.recorder->setHistory(history);
  EXPECT_EQ(f.keeper.restore(), std::nullopt);
  EXPECT_EQ(f.repository->loads, 0) << "not even read";
  EXPECT_EQ(f.timer->state().status, TimerStatus::initial);
  EXPECT_EQ(f.keeper.heldElsewhere(), std::optional<SessionHeldElsewhere>(SessionHeldElsewhere{held, 4242}));
  EXPECT_EQ(SessionKeeper::heldElsewhereMessage(*f.keeper.heldElsewhere()),
            "Another Kestrow (process 4242) keeps your session; sessions started here are not kept when Kestrow "
            "closes.");
  f.start(30);
  f.add(TimerPaused{});
  f.add(TimerResumed{});
  f.pass(25min + 1s);
  f.add(TimerStopped{});
  EXPECT_TRUE(f.repository->saves.empty());
  EXPECT_EQ(f.repository->clears, 0);
  EXPECT_EQ(std::get<StoredSession>(f.repository->kept).sessionId, "kept");
  EXPECT_EQ(f.reports, std::vector<std::string>{held});
  ASSERT_EQ(history->phases.size(), 2U);
  EXPECT_EQ(history->phases[0].outcome, PhaseOutcome::completed);
  EXPECT_EQ(history->phases[1].outcome, PhaseOutcome::stopped);
  EXPECT_NE(history->phases[0].sessionId, "kept");

  KeeperFixture unsure;
  unsure.repository->kept = storedAt(unsure.inSeconds(-60), Status::running, 0, unsure.inSeconds(1440));
  unsure.repository->claim = SessionStoreProblem{"cannot make sure no other Kestrow keeps the session: read-only"};
  ASSERT_TRUE(unsure.keeper.restore().has_value());
  EXPECT_EQ(unsure.timer->state().status, TimerStatus::running);
  EXPECT_EQ(unsure.reports.size(), 1U);
  EXPECT_EQ(unsure.keeper.heldElsewhere(), std::nullopt);
  unsure.add(TimerPaused{});
  EXPECT_FALSE(unsure.repository->saves.empty());
}

// The wall clock set while a phase runs: the phase runs its full length all the same, each record
// starts before it ends, and the session file keeps the end where the clock now puts it (so that a
// restart takes the phase up where it was).
TEST(SessionKeeper, AWallClockSetWhileAPhaseRunsKeepsEveryRecordInOrder) {
  // Time passes (and the timer ticks), the wall clock is set by so much, or the session is stopped.
  struct Step {
    std::chrono::milliseconds pass{0};
    std::chrono::minutes set{0};
    bool stop = false;
  };
  const Step stop{.stop = true};
  const struct Case {
    const char* name;
    std::vector<Step> steps;
    PhaseOutcome outcome;
    std::chrono::seconds start;  // from the session's start, on the clock as it was then
    std::chrono::seconds end;
    std::int64_t secondsRun;
  } cases[] = {
      {"set back an hour and forward again, then run out",
       {{20s}, {.set = -60min}, {1s}, {.set = 60min}, {1s}, {24min}, {1min}}, PhaseOutcome::completed, 0s, 25min,
       1500},
      {"set back an hour, then run out", {{20s}, {.set = -60min}, {25min}}, PhaseOutcome::completed, -60min, -35min,
       1500},
      {"set back an hour and stopped before the next tick", {{20s}, {.set = -60min}, stop}, PhaseOutcome::stopped,
       -60min, 20s - 60min, 20},
      {"set forward an hour and stopped before the next tick", {{20s}, {.set = 60min}, stop}, PhaseOutcome::stopped,
       0s, 60min + 20s, 20},
      {"set forward an hour and stopped after a tick", {{20s}, {.set = 60min}, {1s}, stop}, PhaseOutcome::stopped,
       60min, 60min + 21s, 21},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeeperFixture f;
    auto history = std::make_shared<ListHistory>();
    f.recorder->setHistory(history);
    const auto began = f.time->now();
    f.start(30, AppSettings({.soundEnabled = false, .notificationsEnabled = false}));
    for (std::size_t step = 0; step < c.steps.size(); ++step) {
      const auto& [pass, set, stops] = c.steps[step];
      if (stops) f.add(TimerStopped{});
      f.time->jumpClock(set);
      f.pass(pass);
      if (step + 1 == c.steps.size()) break;
      ASSERT_TRUE(history->phases.empty()) << "ended early, at step " << step;
      if (pass == pass.zero()) continue;
      // After a tick, the session file has the end where the clock now puts it.
      const auto& kept = std::get<StoredSession>(f.repository->kept);
      ASSERT_TRUE(kept.endTime.has_value());
      EXPECT_EQ(*kept.endTime, f.time->now().add(std::chrono::seconds(f.timer->state().remainingSeconds)))
          << "at step " << step;
    }
    ASSERT_FALSE(history->phases.empty());
    const auto& phase = history->phases.front();
    EXPECT_EQ(phase.outcome, c.outcome);
    EXPECT_EQ(phase.start, began.add(c.start));
    EXPECT_EQ(phase.end, began.add(c.end));
    EXPECT_EQ(phase.secondsRun, c.secondsRun);
  }
}

// A store that cannot be read is reported and Kestrow starts with no session.
TEST(SessionKeeper, AnUnreadableStoreStartsWithNoSession) {
  KeeperFixture f;
  f.repository->kept = SessionStoreProblem{"the session in session.json makes no sense; it is kept as session.json.bad"};
  EXPECT_EQ(f.keeper.restore(), std::nullopt);
  EXPECT_EQ(f.timer->state().status, TimerStatus::initial);
  EXPECT_EQ(f.reports.size(), 1U);
}

}  // namespace
}  // namespace kestrow
