#include "features/timer/presentation/bloc/timer_bloc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "support/await_task.h"
#include "support/fake_audio_player.h"
#include "support/fake_notification_facility.h"
#include "support/fake_time.h"
#include "support/gate.h"
#include "support/recording_steering.h"

namespace kestrow {
namespace {

using namespace std::chrono_literals;
using platform::DateTime;
using testing::FakeTime;
using testing::Gate;

// Everything a timer machine talks to, on virtual time. Timer firings come 1 ms late, as real
// timers do.
struct Session {
  FakeTime time;
  std::shared_ptr<FakeTime> timeHandle{&time, [](FakeTime*) {}};
  std::shared_ptr<testing::FakeAudioPlayer> player = std::make_shared<testing::FakeAudioPlayer>();
  std::shared_ptr<testing::FakeNotificationFacility> facility =
      std::make_shared<testing::FakeNotificationFacility>();
  std::shared_ptr<NotificationService> notifications = std::make_shared<NotificationService>(facility, timeHandle);
  std::shared_ptr<AudioService> audio = std::make_shared<AudioService>(player, timeHandle);
  TimerBloc bloc{std::make_shared<CalculateChunksUseCase>(), std::make_shared<ManageTimerUseCase>(),
                 notifications, audio, timeHandle, timeHandle};
  std::vector<TimerState> states;
  platform::Subscription subscription = bloc.subscribe([this](const TimerState& s) { states.push_back(s); });

  Session() {
    // With this latency the first tick comes at 1 s + 1 ms and sees 1,498.999 s of 1,500, which
    // truncates to 1,498. That is why tests that advance by 1s + 1ms expect a count two lower.
    time.setTimerLatency(1ms);
    testing::awaitTask(notifications->initialize());
  }

  void send(TimerEvent event) {
    bloc.add(std::move(event));
    // Runs the pending work, so a caller can check the outcome without moving the time.
    FakeTime::settle();
  }
  void start(std::int64_t minutes, AppSettings settings = AppSettings()) { send(TimerStarted{minutes, settings}); }

  std::vector<std::string> titles() const {
    std::vector<std::string> result;
    for (const auto& shown : facility->shown()) result.push_back(shown.title);
    return result;
  }
  // The states published since the last call.
  std::vector<TimerState> take() { return std::exchange(states, {}); }
};

const PhaseList plan60{{SessionPhaseType::focus, 25}, {SessionPhaseType::breakTime, 5},
                       {SessionPhaseType::focus, 25}, {SessionPhaseType::breakTime, 5}};

// The notification that announces a started phase offers to skip it or make it five minutes
// longer, through the timer's steering; the one before the change and the one at the end offer
// nothing, and without a steering no notification has buttons.
TEST(TimerBloc, TheStartedPhasesNotificationOffersToSkipOrExtendIt) {
  for (const bool steered : {true, false}) {
    SCOPED_TRACE(steered ? "steered" : "without a steering");
    Session s;
    auto steering = std::make_shared<testing::RecordingSteering>();
    if (steered) s.bloc.setSteering(steering);
    s.start(60);
    s.time.advance(2h);
    std::vector<std::pair<std::string, std::vector<std::string>>> offered;
    for (const auto& shown : s.facility->shown()) {
      std::vector<std::string> labels;
      for (const auto& action : shown.details.actions) labels.push_back(action.title);
      offered.emplace_back(shown.title, labels);
    }
    using Offer = std::pair<std::string, std::vector<std::string>>;
    const std::vector<std::string> none;
    const auto buttons = [&](std::vector<std::string> labels) { return steered ? labels : none; };
    EXPECT_EQ(offered, (std::vector<Offer>{{"Break time", none},
                                           {"Break started", buttons({"Skip break", "+5 min"})},
                                           {"Focus time", none},
                                           {"Focus started", buttons({"Skip focus", "+5 min"})},
                                           {"Break time", none},
                                           {"Break started", buttons({"Skip break", "+5 min"})},
                                           {"Focus session complete", none}}));
  }
  // Pressed, each asks the steering.
  Session s;
  auto steering = std::make_shared<testing::RecordingSteering>();
  s.bloc.setSteering(steering);
  s.start(60);
  s.time.advance(25min + 1s);
  const auto shown = s.facility->shown();
  ASSERT_EQ(shown.back().title, "Break started");
  for (const auto& action : shown.back().details.actions) {
    s.facility->respond({.id = 0, .actionIdentifier = action.identifier, .payload = ""});
  }
  FakeTime::settle();
  EXPECT_EQ(steering->asked, (std::vector<std::string>{"skip", "extend 5"}));
}

// When the person starts each phase, the notification at a phase's end says the next one is ready
// and offers to start it, in the words of a long break too; pressed, it asks the steering.
TEST(TimerBloc, AWaitingPhasesNotificationOffersToStartIt) {
  Session s;
  auto steering = std::make_shared<testing::RecordingSteering>();
  s.bloc.setSteering(steering);
  SessionShape myself{.longBreaks = {true, 2, 15}, .startPhasesMyself = true};
  s.send(TimerStarted{70, AppSettings(), myself});
  using Offer = std::tuple<std::string, std::string, std::vector<std::string>>;
  const auto last = [&s] {
    const auto shown = s.facility->shown().back();
    std::vector<std::string> labels;
    for (const auto& action : shown.details.actions) labels.push_back(action.title);
    return Offer{shown.title, shown.body, labels};
  };
  s.time.advance(25min + 1s);
  EXPECT_EQ(last(), (Offer{"Break time", "Your break is ready. Start it when you are.", {"Start break"}}));
  EXPECT_TRUE(s.bloc.state().waiting);
  s.facility->respond({.id = 0, .actionIdentifier = s.facility->shown().back().details.actions[0].identifier,
                       .payload = ""});
  FakeTime::settle();
  EXPECT_EQ(steering->asked, std::vector<std::string>{"startNext"});

  s.send(TimerResumed{});
  s.time.advance(5min + 1s);
  EXPECT_EQ(last(), (Offer{"Focus time", "Break is over. Start focus when you are ready.", {"Start focus"}}));
  s.send(TimerResumed{});
  s.time.advance(25min + 1s);
  EXPECT_EQ(last(), (Offer{"Long break time", "Your long break is ready. Start it when you are.", {"Start break"}}));
}

TEST(TimerBloc, ASixtyMinuteSessionRunsToCompletion) {
  Session s;
  const auto start = s.time.now();
  s.start(60);
  ASSERT_EQ(s.take(), (std::vector<TimerState>{
                          TimerState{TimerStatus::running, plan60, 0, 1'500, 1'500, start.add(25min)}}));
  EXPECT_EQ(s.player->plays, 0);
  EXPECT_TRUE(s.facility->shown().empty());

  s.time.advance(1s + 1ms);
  ASSERT_EQ(s.take().back().remainingSeconds, 1'498);

  s.time.advance(2h);
  const auto seen = s.take();
  std::vector<std::pair<std::int64_t, std::int64_t>> phaseStarts;  // index, total seconds
  for (const auto& state : seen) {
    // Full time left marks a phase's first state. The completed state matches as well, with 0 of 0
    // seconds at index 3, hence the last pair {3, 0}.
    if (state.remainingSeconds == state.currentPhaseTotalSeconds) {
      phaseStarts.emplace_back(state.currentPhaseIndex, state.currentPhaseTotalSeconds);
    }
    EXPECT_GE(state.remainingSeconds, 0);
  }
  EXPECT_EQ(phaseStarts, (std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 300}, {2, 1'500}, {3, 300}, {3, 0}}));
  EXPECT_EQ(seen.back(), (TimerState{TimerStatus::completed, plan60, 3, 0, 0, std::nullopt}));
  EXPECT_EQ(s.titles(), (std::vector<std::string>{"Break time", "Break started", "Focus time", "Focus started",
                                                  "Break time", "Break started", "Focus session complete"}));
  // Two bells for each of the three phase changes and one for the completion, in step with the
  // seven titles.
  EXPECT_EQ(s.player->plays, 7);
  EXPECT_EQ(s.time.activeTimers(), 0u) << "no ticker and no bell stop left behind";

  // The phase changed at the tick just under a second before the end time: 1,499 s and a bit.
  const auto& bodies = s.facility->shown();
  EXPECT_EQ(bodies[0].body, "Take a short break before your next focus block.");
  EXPECT_EQ(bodies[1].body, "Your Break phase is now active.");
  EXPECT_EQ(bodies[2].body, "Break is over. Ready to focus?");
  EXPECT_EQ(bodies[6].body, "Great work. You have reached your target time.");
}

TEST(TimerBloc, PhasesChangeAtTheTickJustBeforeTheEndTime) {
  Session s;
  s.start(50);
  s.time.advance(1'499s);
  EXPECT_EQ(s.bloc.state().currentPhaseIndex, 0);
  EXPECT_EQ(s.bloc.state().remainingSeconds, 1);
  s.time.advance(2ms);  // the tick at 1,499 s + 1 ms
  // This tick sees 0.999 s left, which truncates to 0, and so the phase advances.
  EXPECT_EQ(s.bloc.state().currentPhaseIndex, 1);
}

TEST(TimerBloc, PauseFreezesAndResumeCountsFromTheFrozenSeconds) {
  Session s;
  s.start(60);
  s.time.advance(1'500s - 754'600ms);  // 754.6 s left
  s.send(TimerPaused{});
  // The 0.6 s is dropped for good: resuming sets the end 754 s ahead, not 754.6.
  EXPECT_EQ(s.bloc.state(), (TimerState{TimerStatus::paused, plan60, 0, 754, 1'500, std::nullopt}));
  s.time.advance(10min);
  s.take();
  EXPECT_TRUE(s.take().empty()) << "a paused session does not tick";

  const auto resumedAt = s.time.now();
  s.send(TimerResumed{});
  EXPECT_EQ(s.bloc.state(), (TimerState{TimerStatus::running, plan60, 0, 754, 1'500, resumedAt.add(754s)}));
  s.time.advance(1s + 1ms);
  EXPECT_EQ(s.bloc.state().remainingSeconds, 752);
}

TEST(TimerBloc, PauseAtZeroThenResumeAdvancesAtTheNextTick) {
  Session s;
  s.start(30);
  // Just under a second left, before the late tick that would advance: counts as run out.
  s.time.advance(1'499s + 500us);
  s.send(TimerPaused{});
  EXPECT_EQ(s.bloc.state().status, TimerStatus::paused);
  EXPECT_EQ(s.bloc.state().remainingSeconds, 0);
  const auto resumedAt = s.time.now();
  s.send(TimerResumed{});
  // Zero frozen seconds make the end the moment of resuming; the advance itself is left to the
  // next tick.
  EXPECT_EQ(s.bloc.state().targetEndTime, resumedAt);
  s.time.advance(1s + 1ms);
  EXPECT_EQ(s.bloc.state().currentPhaseIndex, 1);
  EXPECT_EQ(s.titles().front(), "Break time");
}

TEST(TimerBloc, EventsTheStateDoesNotAllowPublishNothing) {
  struct Case {
    const char* name;
    std::vector<TimerEvent> setup;
    TimerEvent event;
  };
  // Each row brings a new machine into a state with its setup events, then sends one event that
  // has no effect there. In the last row the setup's stop publishes the initial state once, so the
  // second stop has nothing new to publish.
  const Case cases[] = {
      {"resume while running", {TimerStarted{60, AppSettings()}}, TimerResumed{}},
      {"pause while paused", {TimerStarted{60, AppSettings()}, TimerPaused{}}, TimerPaused{}},
      {"pause while initial", {}, TimerPaused{}},
      {"resume while initial", {}, TimerResumed{}},
      {"tick while initial", {}, TimerTicked{DateTime{0}}},
      {"tick while paused", {TimerStarted{60, AppSettings()}, TimerPaused{}}, TimerTicked{DateTime{0}}},
      {"stop while initial after a stop", {TimerStopped{}}, TimerStopped{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    for (const auto& event : c.setup) s.send(event);
    s.take();
    s.send(c.event);
    EXPECT_TRUE(s.take().empty());
  }

  Session completed;
  completed.start(1, AppSettings({.soundEnabled = false, .notificationsEnabled = false}));
  completed.time.advance(2min);
  ASSERT_EQ(completed.bloc.state().status, TimerStatus::completed);
  completed.take();
  completed.send(TimerPaused{});
  completed.send(TimerResumed{});
  EXPECT_TRUE(completed.take().empty());
}

TEST(TimerBloc, StopReturnsToTheInitialStateFromEveryStatus) {
  Session s;
  s.send(TimerStopped{});
  EXPECT_EQ(s.take(), std::vector<TimerState>{TimerState::initial()}) << "the first publication is never dropped";

  const AppSettings quiet({.soundEnabled = false, .notificationsEnabled = false});
  const std::vector<std::pair<const char*, std::vector<TimerEvent>>> statuses = {
      {"running", {TimerStarted{60, quiet}}},
      {"paused", {TimerStarted{60, quiet}, TimerPaused{}}},
      {"completed", {TimerStarted{1, quiet}}},
  };
  for (const auto& [name, setup] : statuses) {
    SCOPED_TRACE(name);
    for (const auto& event : setup) s.send(event);
    // One machine goes through the three statuses in turn, each start following the stop before
    // it. Two minutes let the one-minute session finish; ten seconds leave the hour-long ones
    // where they are.
    s.time.advance(std::string(name) == "completed" ? 2min : 10s);
    ASSERT_NE(s.bloc.state().status, TimerStatus::initial);
    s.take();
    s.send(TimerStopped{});
    EXPECT_EQ(s.take(), std::vector<TimerState>{TimerState::initial()});
    EXPECT_EQ(s.time.activeTimers(), 0u);
    s.time.advance(5s);
    EXPECT_TRUE(s.take().empty()) << "no ticker is left";
  }
  // A stopped machine takes a new start: 20 minutes with a cycle of 15 gives 10, 5 and the
  // remaining 5.
  s.start(20, AppSettings({.focusDurationMinutes = 10, .breakDurationMinutes = 5}));
  EXPECT_EQ(s.bloc.state().phases, (PhaseList{{SessionPhaseType::focus, 10}, {SessionPhaseType::breakTime, 5},
                                               {SessionPhaseType::focus, 5}}));
}

TEST(TimerBloc, ANewStartReplacesTheRunningSession) {
  Session s;
  s.start(5);
  s.time.advance(4min);
  s.start(10);
  // This is 9 min 10 s after the first start, past its end at 5 min, but 5 min 10 s into the new
  // ten-minute session, which has not finished.
  s.time.advance(5min + 10s);
  EXPECT_EQ(s.bloc.state().status, TimerStatus::running) << "the old ticker and end time are gone";
  EXPECT_TRUE(s.facility->shown().empty()) << "the replaced session never completes";
  EXPECT_EQ(s.time.activeTimers(), 1u);
}

TEST(TimerBloc, SwitchesOffChangeNothingButTheBellAndTheNotifications) {
  Session on;
  Session off;
  on.start(60);
  off.start(60, AppSettings({.soundEnabled = false, .notificationsEnabled = false}));
  on.time.advance(61min);
  off.time.advance(61min);
  // The states hold end times, so this also needs both fake clocks to begin at the same instant.
  EXPECT_EQ(on.take(), off.take());
  EXPECT_EQ(off.player->plays, 0);
  EXPECT_TRUE(off.facility->shown().empty());
}

TEST(TimerBloc, RespondingToANotificationStopsTheBell) {
  Session s;
  s.start(30);
  s.time.advance(25min);
  const int stopsBefore = s.player->stops;
  s.facility->respond();
  FakeTime::settle();
  EXPECT_EQ(s.player->stops, stopsBefore + 1);
}

TEST(TimerBloc, AOnePhasePlanGoesStraightToCompletion) {
  Session s;
  // A break of 0 gives one phase of the whole 45 minutes, though the default focus is 25. With no
  // phase change there is one bell and one notification.
  s.start(45, AppSettings({.breakDurationMinutes = 0}));
  s.time.advance(46min);
  EXPECT_EQ(s.bloc.state(), (TimerState{TimerStatus::completed, PhaseList{{SessionPhaseType::focus, 45}}, 0, 0, 0,
                                        std::nullopt}));
  EXPECT_EQ(s.titles(), std::vector<std::string>{"Focus session complete"});
  EXPECT_EQ(s.player->plays, 1);
}

TEST(TimerBloc, ARefusedStartPublishesNothingAndTheSessionGoesOn) {
  Session s;
  s.start(60);
  s.take();
  const auto extreme = std::numeric_limits<std::int64_t>::max();
  // The third entry has a cycle of 1, so planning yields 60 pairs; the failure comes when a focus
  // phase is turned into seconds, as extreme / 59 * 60 is more than 64 bits can hold.
  const AppSettings refused[] = {
      AppSettings({.soundEnabled = false}),                                     // with target 0 below
      AppSettings({.focusDurationMinutes = 5, .breakDurationMinutes = -5}),     // zero cycle
      AppSettings({.focusDurationMinutes = extreme / 59, .breakDurationMinutes = 1 - extreme / 59}),  // seconds overflow
  };
  ::testing::internal::CaptureStderr();
  s.start(0, refused[0]);
  s.start(60, refused[1]);
  s.start(60, refused[2]);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("Total target minutes must be greater than zero."), std::string::npos) << errors;
  EXPECT_NE(errors.find("IntegerDivisionByZeroException"), std::string::npos) << errors;
  EXPECT_NE(errors.find("cannot be represented"), std::string::npos) << errors;
  // A failed start leaves the old phases, end and ticker alone, though it has already replaced the
  // settings.
  EXPECT_TRUE(s.take().empty());
  EXPECT_EQ(s.bloc.settings(), refused[2]) << "the rejected start's settings are kept";
  s.time.advance(2s);
  EXPECT_EQ(s.bloc.state().status, TimerStatus::running);

  // The running session goes on with the rejected start's switches: a silent, unannounced change.
  s.start(0, AppSettings({.soundEnabled = false, .notificationsEnabled = false}));
  s.time.advance(25min);
  EXPECT_EQ(s.bloc.state().currentPhaseIndex, 1);
  EXPECT_EQ(s.player->plays, 0);
  EXPECT_TRUE(s.facility->shown().empty());

  // A focus duration that wraps the cycle plans one phase of the whole target.
  s.start(90, AppSettings({.focusDurationMinutes = extreme, .breakDurationMinutes = 1}));
  EXPECT_EQ(s.bloc.state().phases, (PhaseList{{SessionPhaseType::focus, 90}}));
}

// The wall clock set forward or back moves the phase's end with it and leaves the time left as
// it was: set back an hour and forward again 20 s into a 25-minute focus, the focus still ends 25
// minutes after it began, not at the next tick.
TEST(TimerBloc, TheWallClockMovesTheEndAndNeverTheTimeLeft) {
  Session s;
  const auto start = s.time.now();
  s.start(30);
  s.time.advance(20s + 1ms);
  ASSERT_EQ(s.bloc.state().remainingSeconds, 1'479);
  const struct {
    const char* step;
    std::chrono::microseconds jump;
  } steps[] = {{"set back an hour", -1h}, {"set forward again", 1h}, {"set forward five minutes", 5min},
               {"set back ten minutes", -10min}, {"set forward five minutes again", 5min}};
  std::chrono::microseconds set{0};
  std::int64_t ran = 20;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    s.time.jumpClock(step.jump);
    set += step.jump;
    s.time.advance(1s);
    ++ran;
    EXPECT_EQ(s.bloc.state().currentPhaseIndex, 0);
    EXPECT_EQ(s.bloc.state().remainingSeconds, 1'499 - ran);
    EXPECT_EQ(s.bloc.state().targetEndTime, start.add(25min + set)) << "the end moved with the clock";
  }
  s.time.advance(std::chrono::seconds(1'499 - ran) - 1ms);
  EXPECT_EQ(s.bloc.state().currentPhaseIndex, 0);
  EXPECT_EQ(s.bloc.state().remainingSeconds, 1);
  s.time.advance(2ms);  // the tick at 1,499 s + 1 ms, as without any change of the clock
  EXPECT_EQ(s.bloc.state().currentPhaseIndex, 1);
  EXPECT_EQ(s.bloc.state().targetEndTime, s.time.now().add(5min - 1ms)) << "the break counts from that tick";
}

// However far the clock goes back, a phase never has more left than it had: a one-minute phase,
// 10 s in, with the clock an hour back shows at most the 49 s it had and ends about 49 ticks on.
TEST(TimerBloc, AClockSetBackNeverLengthensAPhase) {
  for (const bool pausedFirst : {false, true}) {
    SCOPED_TRACE(pausedFirst ? "paused and resumed before the next tick" : "running");
    Session s;
    s.start(2, AppSettings({.focusDurationMinutes = 1, .breakDurationMinutes = 1}));
    s.time.advance(10s + 1ms);
    ASSERT_EQ(s.bloc.state().remainingSeconds, 49);
    s.time.jumpClock(-1h);
    if (pausedFirst) {
      s.send(TimerPaused{});
      // The end set at the start is now over an hour away, but a pause freezes no more than the
      // last count shown.
      EXPECT_EQ(s.bloc.state().remainingSeconds, 49);
      s.send(TimerResumed{});
    }
    std::int64_t most = 0;
    int ticks = 0;
    while (s.bloc.state().currentPhaseIndex == 0 && ticks < 3'600) {
      s.time.advance(1s);
      ++ticks;
      if (s.bloc.state().currentPhaseIndex == 0) most = std::max(most, s.bloc.state().remainingSeconds);
    }
    EXPECT_LE(most, 49);
    // Counting from 49, with the first tick after a jump free to repeat that value, gives about 50
    // ticks when running and one or so fewer after a resume.
    EXPECT_GE(ticks, 48);
    EXPECT_LE(ticks, 50) << "the focus minute ended on time, not an hour later";
  }
}

// A machine suspended, or the process stopped, for two hours, past every phase: no tick
// meanwhile, and the time counts. The next tick advances exactly one phase, which starts from
// that tick.
TEST(TimerBloc, AfterASuspendOrAFreezeTheNextTickAdvancesOnePhase) {
  for (const bool suspended : {true, false}) {
    SCOPED_TRACE(suspended ? "suspended" : "frozen");
    Session s;
    s.start(60);
    s.time.advance(10min + 1ms);
    if (suspended) {
      s.time.suspend(2h);
    } else {
      s.time.freeze(2h);
    }
    ASSERT_TRUE(s.time.fireNext());
    EXPECT_EQ(s.bloc.state().currentPhaseIndex, 1);
    EXPECT_EQ(s.bloc.state().remainingSeconds, 300);
    EXPECT_EQ(s.bloc.state().targetEndTime, s.time.now().add(5min));
    EXPECT_EQ(s.titles(), (std::vector<std::string>{"Break time", "Break started"}));
    EXPECT_EQ(s.player->plays, 2) << "one bell for the change, and its second ring as the phase starts";
  }
}

TEST(TimerBloc, ATwelveHourSessionRunsThroughEveryPhase) {
  Session s;
  s.start(720, AppSettings({.focusDurationMinutes = 120, .breakDurationMinutes = 60}));
  // A cycle of 180 minutes fits 720 four times, giving 8 phases and so 7 changes. Two
  // notifications and two bells each, plus one of both at the end, make the 15 below.
  EXPECT_EQ(s.bloc.state().phases.size(), 8);
  s.time.advance(12h + 1s);
  EXPECT_EQ(s.bloc.state().status, TimerStatus::completed);
  EXPECT_EQ(s.bloc.state().currentPhaseIndex, 7);
  EXPECT_EQ(s.facility->shown().size(), 7u * 2 + 1);
  EXPECT_EQ(s.player->plays, 15);
}

// --- An advance waits (briefly) for the bell and the notifications; the session may change
// meanwhile. ---

struct HeldAdvance : Session {
  Gate posted;
  HeldAdvance() {
    start(30);
    time.advance(25min - 1s);
    take();
    facility->showDelay = [this]() -> QCoro::Task<> { co_await posted; };
    // The phase runs out at the tick 1 ms on; its first notification is held, and the wait for it
    // is still on.
    time.advance(2ms);
  }
  void release() {
    facility->showDelay = nullptr;
    posted.open();
    FakeTime::settle();
  }
};

TEST(TimerBloc, ARunOutPhaseIsAdvancedOnce) {
  HeldAdvance s;
  for (int tick = 0; tick < 3; ++tick) {  // three more ticks arrive while the advance waits
    s.send(TimerTicked{s.time.now(), s.time.monotonic()});
  }
  EXPECT_EQ(s.player->plays, 1);
  s.release();
  EXPECT_EQ(s.titles(), (std::vector<std::string>{"Break time", "Break started"}));
  EXPECT_EQ(s.bloc.state().currentPhaseIndex, 1);
  EXPECT_EQ(s.player->plays, 2);
}

// An advance whose bell or notifications take long enough for the next phase to run out too (a
// slow sound or notification server): every phase change is still made once, with one bell and
// one notification of each title.
TEST(TimerBloc, EachPhaseChangeIsMadeOnceHoweverLateItsBellAndNotificationsFinish) {
  struct Case {
    const char* name;
    bool soundIsLate;
    std::chrono::seconds lateBy;
  };
  // The phases last a minute, so a 60 s delay reaches to the end of the phase being entered, which
  // can run out while the work of the earlier change is still pending.
  const Case cases[] = {
      {"notifications 5 s late", false, 5s},
      {"notifications 60 s late", false, 60s},
      {"bell 5 s late", true, 5s},
      {"bell 60 s late", true, 60s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    const auto late = [&s, &c]() -> QCoro::Task<> { co_await s.time.sleep(c.lateBy); };
    if (c.soundIsLate) {
      s.player->playBehaviour.delay = late;
    } else {
      s.facility->showDelay = late;
    }
    // One-minute phases: focus, break, focus.
    s.start(3, AppSettings({.focusDurationMinutes = 1, .breakDurationMinutes = 1}));
    // Three minutes of phases and five notifications or bells, each up to a minute late, fit well
    // into ten minutes.
    s.time.advance(10min);

    EXPECT_EQ(s.bloc.state().status, TimerStatus::completed);
    EXPECT_EQ(s.titles(), (std::vector<std::string>{"Break time", "Break started", "Focus time", "Focus started",
                                                    "Focus session complete"}));
    EXPECT_EQ(s.player->plays, 5) << "two bells per change and one at the end";
    std::vector<std::int64_t> indexes;
    for (const auto& state : s.take()) {
      // Repeated states of a phase collapse to one entry; a phase entered twice would show up as
      // an extra index.
      if (indexes.empty() || indexes.back() != state.currentPhaseIndex) indexes.push_back(state.currentPhaseIndex);
    }
    EXPECT_EQ(indexes, (std::vector<std::int64_t>{0, 1, 2})) << "each phase entered once, in order";
  }
}

TEST(TimerBloc, AStopDuringAnAdvanceWins) {
  HeldAdvance s;
  s.send(TimerStopped{});
  s.release();
  // The released advance finds its session gone: it publishes no phase and posts no second
  // notification.
  EXPECT_EQ(s.take(), std::vector<TimerState>{TimerState::initial()});
  EXPECT_EQ(s.titles(), std::vector<std::string>{"Break time"}) << "only the one already handed over";
  EXPECT_EQ(s.time.activeTimers(), 1u) << "only the bell's own stop";
}

TEST(TimerBloc, APauseDuringAnAdvanceLeavesTheNextPhasePaused) {
  HeldAdvance s;
  s.send(TimerPaused{});
  s.release();
  // The advance still moves to the break, but as a paused phase: all 300 s left, no end time, and
  // nothing announces its start.
  EXPECT_EQ(s.bloc.state(), (TimerState{TimerStatus::paused, PhaseList{{SessionPhaseType::focus, 25},
                                                                       {SessionPhaseType::breakTime, 5}},
                                        1, 300, 300, std::nullopt}));
  EXPECT_EQ(s.titles(), std::vector<std::string>{"Break time"}) << "no second notification";
  EXPECT_EQ(s.player->plays, 1);
  s.time.advance(5s);
  EXPECT_EQ(s.bloc.state().remainingSeconds, 300) << "no ticker runs";
  s.send(TimerResumed{});
  s.time.advance(1s + 1ms);
  EXPECT_EQ(s.bloc.state().remainingSeconds, 298);
}

TEST(TimerBloc, AStartDuringAnAdvanceWins) {
  HeldAdvance s;
  s.start(10, AppSettings({.notificationsEnabled = false}));
  const auto fresh = s.bloc.state();
  s.release();
  EXPECT_EQ(s.bloc.state(), fresh);
  EXPECT_EQ(s.titles(), std::vector<std::string>{"Break time"}) << "only the one already handed over";
}

// A bell that never starts (the audio server hangs) holds nothing up: every phase changes on time
// and each notification is posted once, no later than the audio service's wait limit.
TEST(TimerBloc, ABellThatNeverStartsHoldsNoPhaseChangeUp) {
  Session s;
  Gate never;
  s.player->playBehaviour.heldAt = &never;
  s.start(3, AppSettings({.focusDurationMinutes = 1, .breakDurationMinutes = 1}));
  s.take();
  // Each phase change rings twice, and each ring may hold it up for playerWaitLimit, hence twice
  // the limit after the first minute.
  s.time.advance(1min + AudioService::playerWaitLimit * 2 + 1ms);
  EXPECT_EQ(s.bloc.state().currentPhaseIndex, 1);
  EXPECT_EQ(s.titles(), (std::vector<std::string>{"Break time", "Break started"}));
  s.time.advance(2min);
  EXPECT_EQ(s.bloc.state().status, TimerStatus::completed);
  EXPECT_EQ(s.titles(), (std::vector<std::string>{"Break time", "Break started", "Focus time", "Focus started",
                                                  "Focus session complete"}));
  // Opened while both the gate and the Session exist, so the calls held at it can finish before
  // either is destroyed.
  never.open();
}

// The notification server is waited for as long as it takes to answer, which a live one does in a
// millisecond or so: the bell rings, the notification is up, and then the new phase begins. One
// that never answers, or answers only after the bus gives up on it, holds the phase change for no
// more than the wait limit; its post goes on by itself, and a failure that comes after the wait is
// said on stderr, once.
TEST(TimerBloc, APhaseChangeWaitsForTheNotificationServerOnlyAWhile) {
  const struct Case {
    const char* name;
    std::chrono::milliseconds answersAfter;  // zero: never
    bool fails;
  } cases[] = {{"answers in a millisecond", 1ms, false},
               {"fails after three seconds, as the bus gives up", 3s, true},
               {"never answers", 0ms, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    Gate never;
    int answered = 0;
    s.facility->failShow = c.fails;
    s.facility->showDelay = [&]() -> QCoro::Task<> {
      if (c.answersAfter == 0ms) {
        co_await never;
      } else {
        co_await s.time.sleep(c.answersAfter);
      }
      ++answered;
    };
    s.start(30, AppSettings({.focusDurationMinutes = 25, .breakDurationMinutes = 5}));
    s.time.advance(25min - 1s);
    // What had happened when the break was published, and how long after the tick that ended the
    // focus.
    std::optional<std::pair<int, int>> playedAndAnswered;
    std::chrono::microseconds after{0};
    const auto tick = s.time.elapsed() + 1ms;
    auto watch = s.bloc.subscribe([&](const TimerState& state) {
      if (state.currentPhaseIndex != 1 || playedAndAnswered) return;
      playedAndAnswered = {s.player->plays, answered};
      after = s.time.elapsed() - tick;
    });
    ::testing::internal::CaptureStderr();
    s.time.advance(5s);
    const std::string errors = ::testing::internal::GetCapturedStderr();

    ASSERT_TRUE(playedAndAnswered.has_value()) << "the break never began";
    EXPECT_EQ(playedAndAnswered->first, 1) << "the bell rang first";
    EXPECT_EQ(s.titles().front(), "Break time");
    if (c.answersAfter == 1ms) {
      EXPECT_EQ(playedAndAnswered->second, 1) << "the notification was up first";
      EXPECT_LE(after, 2ms);
    } else {
      EXPECT_EQ(playedAndAnswered->second, 0);
      EXPECT_LE(after, NotificationService::postWaitLimit + 1ms) << "held no longer than the wait limit";
    }
    EXPECT_EQ(s.titles(), (std::vector<std::string>{"Break time", "Break started"}));
    EXPECT_EQ(s.bloc.state().currentPhaseIndex, 1);
    EXPECT_EQ(s.bloc.state().remainingSeconds, 296) << "the break counts from the tick that ended the focus";
    if (c.fails) {
      // Both posts of the change failed after their waits, and each failure is said once.
      std::size_t said = 0;
      for (auto at = errors.find("show failed"); at != std::string::npos; at = errors.find("show failed", at + 1)) ++said;
      EXPECT_EQ(said, 2u) << errors;
    } else {
      EXPECT_EQ(errors, "");
    }
    never.open();  // so that the post held in vain ends with the test
  }
}

TEST(TimerBloc, ANotificationThatCannotBePostedDoesNotStallTheSession) {
  Session s;
  s.facility->failShow = true;
  s.start(30);
  ::testing::internal::CaptureStderr();
  s.time.advance(25min);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("show failed"), std::string::npos) << errors;
  EXPECT_EQ(s.bloc.state().currentPhaseIndex, 1);
  EXPECT_EQ(s.facility->shown().size(), 2u) << "both notifications were attempted";
  EXPECT_EQ(s.player->plays, 2) << "the bell rang twice, not at every tick";
}

}  // namespace
}  // namespace kestrow

namespace kestrow {
namespace {

using namespace std::chrono_literals;
using testing::FakeTime;

// Back to a focus phase paused while they were away, the person is told so by a notification with
// "Resume", "Restart the phase" and "Stop" (none without a steering); each button does its work
// only while the phase still waits for them, so a press after they chose in the window does nothing.
TEST(TimerBloc, TheNoticeOfTimeAwayOffersToResumeRestartOrStop) {
  const auto leave = [](Session& s, std::chrono::seconds ago) {
    s.send(TimerPersonAway{AwayReason::idle, s.time.now().add(-ago), s.time.monotonic() - ago});
  };
  const auto labels = [](const testing::FakeNotificationFacility::Shown& shown) {
    std::vector<std::string> result;
    for (const auto& action : shown.details.actions) result.push_back(action.title);
    return result;
  };
  {
    SCOPED_TRACE("without a steering: the notice, no buttons");
    Session s;
    s.start(60);
    s.time.advance(10min);
    leave(s, 5min);
    EXPECT_TRUE(s.facility->shown().empty());
    s.time.advance(7min);
    s.send(TimerPersonBack{});
    ASSERT_EQ(s.facility->shown().size(), 1u);
    EXPECT_EQ(s.facility->shown().back().title, "Focus paused while you were away, 12 min");
    EXPECT_EQ(s.facility->shown().back().body, "Your focus phase waits where you left it.");
    EXPECT_TRUE(labels(s.facility->shown().back()).empty());
  }
  const struct Case {
    const char* name;
    std::size_t button;
    TimerStatus status;
    std::vector<std::string> asked;
  } cases[] = {
      {"Resume", 0, TimerStatus::running, {}},
      {"Restart the phase", 1, TimerStatus::paused, {"restartPhase"}},
      {"Stop", 2, TimerStatus::initial, {}},
  };
  for (const auto& c : cases) {
    for (const bool stale : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (stale ? ", pressed after resuming in the window" : ""));
      Session s;
      auto steering = std::make_shared<testing::RecordingSteering>();
      s.bloc.setSteering(steering);
      s.start(60);
      s.time.advance(2min);
      leave(s, 1min);
      s.time.advance(3min);
      s.send(TimerPersonBack{});
      const auto shown = s.facility->shown().back();
      EXPECT_EQ(labels(shown), (std::vector<std::string>{"Resume", "Restart the phase", "Stop"}));
      if (stale) {
        s.send(TimerResumed{});
        s.time.advance(1min);
      }
      s.facility->respond({.id = 0, .actionIdentifier = shown.details.actions.at(c.button).identifier, .payload = ""});
      FakeTime::settle();
      EXPECT_EQ(s.bloc.state().status, stale ? TimerStatus::running : c.status);
      EXPECT_EQ(steering->asked, stale ? std::vector<std::string>{} : c.asked);
      EXPECT_EQ(s.bloc.state().awayPause.has_value(), !stale && c.status == TimerStatus::paused);
    }
  }
}

// A real clock moves on between the timer's readings of it (setting a phase's deadline, starting to
// count): one that moves a microsecond at every reading. An absence from before the phase last
// began counting leaves it every second it had then, not one short: at its start, and after a
// resume.
TEST(TimerBloc, AnAbsenceFromBeforeThePhaseBeganLeavesItWhole) {
  struct MovingClock final : platform::Clock {
    explicit MovingClock(const FakeTime& time) : time(time) {}
    platform::DateTime now() const override { return time.now(); }
    std::chrono::microseconds monotonic() const override { return time.monotonic() + std::chrono::microseconds(++reads); }
    const FakeTime& time;
    mutable std::int64_t reads = 0;
  };
  for (const bool resumed : {false, true}) {
    SCOPED_TRACE(resumed ? "after a resume" : "at the start");
    Session s;
    auto clock = std::make_shared<MovingClock>(s.time);
    TimerBloc bloc{std::make_shared<CalculateChunksUseCase>(), std::make_shared<ManageTimerUseCase>(),
                   s.notifications, s.audio, clock, s.timeHandle};
    bloc.add(TimerStarted{60, AppSettings()});
    FakeTime::settle();
    std::int64_t whole = 25 * 60;
    if (resumed) {
      s.time.advance(90s);
      bloc.add(TimerPaused{});
      FakeTime::settle();
      whole = bloc.state().remainingSeconds;
      s.time.advance(10min);
      bloc.add(TimerResumed{});
      FakeTime::settle();
    }
    s.time.advance(3s);
    bloc.add(TimerPersonAway{AwayReason::idle, s.time.now().add(-90s), s.time.monotonic() - 90s});
    FakeTime::settle();
    EXPECT_EQ(bloc.state().status, TimerStatus::paused);
    EXPECT_EQ(bloc.state().remainingSeconds, whole);
  }
}

}  // namespace
}  // namespace kestrow
