/*
 * Sends TimerRemote actions, as text with Qt variants or as direct calls, and checks both the
 * refusal returned and the status left behind. RemoteFixture first brings a real timer on a fake
 * clock into one of five states, and the tables then run each case on a fixture of its own. A
 * refusal comes back straight from the call, but the timer takes its events in later, so
 * FakeTime::settle() has to run before the status is read. The last test follows one remote
 * through several sessions and compares the pushed status with the polled one.
 */
#include "features/timer/presentation/remote/timer_remote.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/utils/int64_math.h"
#include "features/timer/presentation/bloc/timer_bloc.h"
#include "support/frame_fixture.h"

namespace kestrow {
namespace {

using Kind = TimerRemote::Refusal::Kind;

// The state a case starts from. Three of them use a 60-minute session, which splits into 25 + 5 +
// 25 + 5, four phases; `completed` uses a session of one minute.
enum class Before { nothing, running, paused, completed, waiting };

// The timer, settings and clock belong to the base, which is built first, so they exist when
// `remote` is made from them.
struct RemoteFixture : testing::FrameFixture {
  std::shared_ptr<TimerRemote> remote = std::make_shared<TimerRemote>(timer, settings);

  explicit RemoteFixture(Before before) {
    // The settings are requested and settled before a session is started, also for `nothing`,
    // which ends here without one.
    settings->add(SettingsRequested{});
    testing::FakeTime::settle();
    if (before == Before::nothing) return;
    SessionShape shape;
    // With this on, the session stops at the end of a phase until the next is started by hand. The
    // other states need it off, so that phases follow on by themselves.
    shape.startPhasesMyself = before == Before::waiting;
    timer->add(TimerStarted{before == Before::completed ? 1 : 60, AppSettings(), shape});
    // The start has to be taken in before a pause or a jump of the clock, or these would meet a
    // timer with no session.
    testing::FakeTime::settle();
    if (before == Before::paused) timer->add(TimerPaused{});
    // At the break after the first focus phase, waiting to be started.
    if (before == Before::waiting) time->advance(std::chrono::minutes(25));
    // One minute past the end of the one-minute session.
    if (before == Before::completed) time->advance(std::chrono::minutes(2));
    testing::FakeTime::settle();
  }
};

// One dictionary as the only parameter. An action without a parameter gets an empty list instead,
// which is not the same as a list holding an empty dictionary.
QVariantList options(QVariantMap map) { return {QVariant(map)}; }

// Every action from every state it can meet, with its parameters as another program may send them:
// what the timer is left showing, and what is refused and how.
TEST(TimerRemote, ActionsCarryOutOrRefuseWithoutChangingAnything) {
  // An empty `refused` means the action was carried out. The status and count are checked after a
  // refusal too, which shows that a refused call left the session as it was.
  struct Case {
    const char* name;
    Before before;
    QString action;
    QVariantList parameter;
    std::optional<Kind> refused;
    QString status;           // afterwards
    std::int64_t phaseCount;  // afterwards
  };
  const QVariantList none;
  // Phase counts follow from the minutes: 60 is 25 + 5 + 25 + 5, so 4; 30 is 25 + 5, so 2; 25 is
  // 1; and 60 without breaks is a single phase. badRequest is for a call that is wrong in itself,
  // such as 721 minutes or a text, and notPossible for one that the present state rules out.
  // Asking for what already holds, like pausing when paused or stopping with nothing running, is
  // accepted. The count 2^64-1 would turn into -1 if it were narrowed to a signed number
  // unchecked.
  const Case cases[] = {
      {"start with minutes", Before::nothing, "start", options({{"minutes", 60}}), {}, "running", 4},
      {"start a 64-bit count",
       Before::nothing,
       "start",
       options({{"minutes", qulonglong(30)}}),
       {},
       "running",
       2},
      {"start with no parameter: the shown target", Before::nothing, "start", none, {}, "running", 2},
      {"start skipping breaks: one phase",
       Before::nothing,
       "start",
       options({{"minutes", 60}, {"skipBreaks", true}}),
       {},
       "running",
       1},
      {"start replaces a running session",
       Before::running,
       "start",
       options({{"minutes", 25}}),
       {},
       "running",
       1},
      {"start 0", Before::nothing, "start", options({{"minutes", 0}}), Kind::badRequest, "initial", 0},
      {"start 721", Before::nothing, "start", options({{"minutes", 721}}), Kind::badRequest, "initial", 0},
      {"start -5", Before::running, "start", options({{"minutes", -5}}), Kind::badRequest, "running", 4},
      {"start 12.5", Before::nothing, "start", options({{"minutes", 12.5}}), Kind::badRequest, "initial", 0},
      {"start as text", Before::nothing, "start", options({{"minutes", "25"}}), Kind::badRequest, "initial",
       0},
      {"start 2^64-1", Before::nothing, "start", options({{"minutes", ~qulonglong(0)}}), Kind::badRequest,
       "initial", 0},
      {"skipBreaks not a truth value", Before::nothing, "start", options({{"skipBreaks", 1}}),
       Kind::badRequest, "initial", 0},
      {"an unknown option", Before::nothing, "start", options({{"hours", 1}}), Kind::badRequest, "initial",
       0},
      {"a parameter that is no dictionary",
       Before::nothing,
       "start",
       {QVariant(25)},
       Kind::badRequest,
       "initial",
       0},
      {"two parameters",
       Before::nothing,
       "start",
       {QVariant(QVariantMap()), QVariant(QVariantMap())},
       Kind::badRequest,
       "initial",
       0},
      {"pause", Before::running, "pause", none, {}, "paused", 4},
      {"pause when paused", Before::paused, "pause", none, {}, "paused", 4},
      {"pause with nothing", Before::nothing, "pause", none, Kind::notPossible, "initial", 0},
      {"pause with a parameter", Before::running, "pause", {QVariant(1)}, Kind::badRequest, "running", 4},
      {"resume", Before::paused, "resume", none, {}, "running", 4},
      {"resume when running", Before::running, "resume", none, {}, "running", 4},
      {"resume when completed", Before::completed, "resume", none, Kind::notPossible, "completed", 1},
      {"toggle pauses", Before::running, "toggle", none, {}, "paused", 4},
      {"toggle resumes", Before::paused, "toggle", none, {}, "running", 4},
      {"toggle with nothing", Before::nothing, "toggle", none, Kind::notPossible, "initial", 0},
      {"stop", Before::paused, "stop", none, {}, "initial", 0},
      {"stop with nothing", Before::nothing, "stop", none, {}, "initial", 0},
      {"stop-alarm", Before::running, "stop-alarm", none, {}, "running", 4},
      {"an unknown action", Before::running, "explode", none, Kind::badRequest, "running", 4},
      {"an empty action", Before::running, "", none, Kind::badRequest, "running", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RemoteFixture f(c.before);
    // Thirty minutes give 2 phases, unlike the 4 of the fixture's own session, so a start without
    // minutes shows where its target came from.
    f.remote->setShownTarget([] { return std::optional<std::int64_t>(30); });
    const auto refusal = f.remote->act(c.action, c.parameter);
    testing::FakeTime::settle();
    // Only the kind is compared; the wording is free as long as a refusal has some, which the next
    // check asks for.
    EXPECT_EQ(refusal ? std::optional<Kind>(refusal->kind) : std::nullopt, c.refused)
        << (refusal ? refusal->message.toStdString() : "");
    EXPECT_TRUE(!refusal || !refusal->message.isEmpty());
    EXPECT_EQ(f.remote->status().status, c.status);
    EXPECT_EQ(f.remote->status().phaseCount, c.phaseCount);
  }
}

// A caller in the program hands the minutes over as a number, past the bus's checks: they are
// held to the same bounds, and none means the target the setup panel shows.
TEST(TimerRemote, AStartWithoutWordsKeepsTheBoundsOfOneFromTheBus) {
  // Both ends of the range are tried together with their neighbours outside it. 720 minutes are 24
  // rounds of 25 + 5, two phases each, so 48; an empty count falls back to the shown 30, so 2.
  const struct {
    std::optional<std::int64_t> minutes;
    std::optional<Kind> refused;
    std::int64_t phaseCount;
  } cases[] = {
      {0, Kind::badRequest, 0}, {721, Kind::badRequest, 0}, {-5, Kind::badRequest, 0},
      {1, std::nullopt, 1},     {720, std::nullopt, 48},    {std::nullopt, std::nullopt, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.minutes ? std::to_string(*c.minutes) : "none");
    RemoteFixture f(Before::nothing);
    f.remote->setShownTarget([] { return std::optional<std::int64_t>(30); });
    const auto refusal = f.remote->start(c.minutes, false);
    testing::FakeTime::settle();
    EXPECT_EQ(refusal ? std::optional<Kind>(refusal->kind) : std::nullopt, c.refused);
    EXPECT_EQ(f.remote->status().phaseCount, c.phaseCount);
  }
}

// Skip and extend from every state, with their parameters as another program may send them: where
// the timer stands afterwards, and what is refused and how.
TEST(TimerRemote, SkipAndExtendCarryOutOrRefuseWithoutChangingAnything) {
  // `line` is the whole status text and `total` the length of the current phase in seconds,
  // extension included. The total is 0 when there is no phase, both before a session and after it.
  struct Case {
    const char* name;
    Before before;
    QString action;
    QVariantList parameter;
    std::optional<Kind> refused;
    QString line;  // afterwards
    std::int64_t total;
  };
  const QVariantList none;
  // Skipping from focus 1/4 lands in break 2/4 with 300 s, and from the break waiting at 2/4 in
  // focus 3/4 with 1500 s; the new phase runs even if the old one was paused or waiting. Extending
  // lengthens the current phase alone and keeps its state: 25 + 120 = 145 minutes, 8700 s, still
  // paused and written as 145:00 without hours. A waiting break of 5 + 10 = 15 minutes has no
  // "left", as it has not begun. Refused calls keep the 1500 s of the first focus phase.
  const Case cases[] = {
      {"skip while running", Before::running, "skip", none, {}, "running break 2/4 05:00 left", 300},
      {"skip while paused: the next phase runs", Before::paused, "skip", none, {}, "running break 2/4 05:00 left",
       300},
      {"skip while waiting: the phase after it runs", Before::waiting, "skip", none, {},
       "running focus 3/4 25:00 left", 1500},
      {"skip with nothing", Before::nothing, "skip", none, Kind::notPossible, "ready", 0},
      {"skip once complete", Before::completed, "skip", none, Kind::notPossible, "completed", 0},
      {"skip with a parameter", Before::running, "skip", {QVariant(1)}, Kind::badRequest,
       "running focus 1/4 25:00 left", 1500},
      {"extend: 5 minutes without a parameter", Before::running, "extend", none, {}, "running focus 1/4 30:00 left",
       1800},
      {"extend by 1", Before::running, "extend", options({{"minutes", 1}}), {}, "running focus 1/4 26:00 left", 1560},
      {"extend by 120, a 64-bit count", Before::paused, "extend", options({{"minutes", qulonglong(120)}}), {},
       "paused focus 1/4 145:00 left", 8700},
      {"extend while waiting", Before::waiting, "extend", options({{"minutes", 10}}), {},
       "waiting break 2/4 15:00", 900},
      {"extend by 0", Before::running, "extend", options({{"minutes", 0}}), Kind::badRequest,
       "running focus 1/4 25:00 left", 1500},
      {"extend by 121", Before::running, "extend", options({{"minutes", 121}}), Kind::badRequest,
       "running focus 1/4 25:00 left", 1500},
      {"extend by -5", Before::running, "extend", options({{"minutes", -5}}), Kind::badRequest,
       "running focus 1/4 25:00 left", 1500},
      {"extend by 2.5", Before::running, "extend", options({{"minutes", 2.5}}), Kind::badRequest,
       "running focus 1/4 25:00 left", 1500},
      {"extend by text", Before::running, "extend", options({{"minutes", "5"}}), Kind::badRequest,
       "running focus 1/4 25:00 left", 1500},
      {"extend by 2^64-1", Before::running, "extend", options({{"minutes", ~qulonglong(0)}}), Kind::badRequest,
       "running focus 1/4 25:00 left", 1500},
      {"extend with an unknown option", Before::running, "extend", options({{"seconds", 60}}), Kind::badRequest,
       "running focus 1/4 25:00 left", 1500},
      {"extend with no dictionary", Before::running, "extend", {QVariant(5)}, Kind::badRequest,
       "running focus 1/4 25:00 left", 1500},
      {"extend with two parameters", Before::running, "extend", {QVariant(QVariantMap()), QVariant(QVariantMap())},
       Kind::badRequest, "running focus 1/4 25:00 left", 1500},
      {"extend with nothing", Before::nothing, "extend", none, Kind::notPossible, "ready", 0},
      {"extend once complete", Before::completed, "extend", none, Kind::notPossible, "completed", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No shown target is set, as no case here sends a start; the fixture has begun the session
    // with minutes of its own.
    RemoteFixture f(c.before);
    const auto refusal = f.remote->act(c.action, c.parameter);
    testing::FakeTime::settle();
    EXPECT_EQ(refusal ? std::optional<Kind>(refusal->kind) : std::nullopt, c.refused)
        << (refusal ? refusal->message.toStdString() : "");
    EXPECT_TRUE(!refusal || !refusal->message.isEmpty());
    EXPECT_EQ(f.remote->status().line(), c.line);
    EXPECT_EQ(f.remote->status().phaseTotalSeconds, c.total);
  }
}

// The calls of the program's own controls hold to the bounds of the bus.
TEST(TimerRemote, AnExtensionWithoutWordsKeepsTheBoundsOfOneFromTheBus) {
  // The two extremes do not fit in 64 bits once multiplied by 60 for seconds, so the bounds have
  // to be checked before any such arithmetic.
  for (const std::int64_t minutes : {std::int64_t{0}, std::int64_t{121}, std::int64_t{-1}, int64::maxValue,
                                     int64::minValue}) {
    SCOPED_TRACE(minutes);
    RemoteFixture f(Before::running);
    const auto refusal = f.remote->extend(minutes);
    // Stops the test here if nothing was refused, since the next lines read through the optional.
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->kind, Kind::badRequest);
    // The message has to name the range, so that the caller learns what would be accepted.
    EXPECT_NE(refusal->message.indexOf("1 to 120"), -1) << refusal->message.toStdString();
    testing::FakeTime::settle();
    // Still the 25 minutes of the first focus phase.
    EXPECT_EQ(f.remote->status().phaseTotalSeconds, 1500);
  }
}

TEST(TimerRemote, StatusReadsAsTheScreenShowsIt) {
  RemoteFixture f(Before::nothing);
  // With no session the status equals a default-made one, so an idle timer needs no special case
  // in a comparison.
  EXPECT_EQ(f.remote->status(), RemoteStatus());
  EXPECT_EQ(f.remote->status().line(), "ready");

  // Declared before the handle below, and so destroyed after it, because the listener writes here
  // by reference.
  std::vector<QString> lines;
  auto watching = f.remote->watch([&lines](const RemoteStatus& status) { lines.push_back(status.line()); });
  // A returned refusal counts as true, so this asserts that the action was accepted.
  ASSERT_FALSE(f.remote->act("start", options({{"minutes", 60}})));
  testing::FakeTime::settle();
  RemoteStatus running = f.remote->status();
  EXPECT_EQ(running.phase, "focus");
  // The index counts from 0, while the text counts from 1: index 0 of 4 reads "1/4".
  EXPECT_EQ(running.phaseIndex, 0);
  EXPECT_EQ(running.phaseCount, 4);
  EXPECT_EQ(running.phaseTotalSeconds, 1500);
  EXPECT_TRUE(running.targetEndTime.has_value());
  EXPECT_EQ(running.line(), "running focus 1/4 25:00 left");

  // 25 minutes end the focus phase and 8 seconds go into the break, which leaves 5:00 - 0:08,
  // about 4:52.
  f.time->advance(std::chrono::seconds(25 * 60 + 8));
  testing::FakeTime::settle();
  ASSERT_FALSE(f.remote->act("pause", {}));
  testing::FakeTime::settle();
  const RemoteStatus paused = f.remote->status();
  // The field keeps the phase's own name, which the text shortens to "break".
  EXPECT_EQ(paused.phase, "breakTime");
  EXPECT_FALSE(paused.targetEndTime.has_value()) << "an end time only while running";
  // The first 19 characters end after the minutes, so the check does not depend on the exact
  // second of the pause.
  EXPECT_EQ(paused.line().left(19), "paused break 2/4 04");
  ASSERT_FALSE(lines.empty());
  // The last status pushed to the listener has to match the one asked for. How many came before it
  // is left open.
  EXPECT_EQ(lines.back(), paused.line());

  ASSERT_FALSE(f.remote->act("stop", {}));
  testing::FakeTime::settle();
  EXPECT_EQ(f.remote->status().line(), "ready");

  // The same remote starts again after a stop; two minutes carry the clock past the end of this
  // one-minute session.
  ASSERT_FALSE(f.remote->act("start", options({{"minutes", 1}})));
  f.time->advance(std::chrono::minutes(2));
  testing::FakeTime::settle();
  const RemoteStatus completed = f.remote->status();
  EXPECT_EQ(completed.status, "completed");
  EXPECT_EQ(completed.phase, std::nullopt) << "no phase once the session is over";
  EXPECT_EQ(completed.phaseIndex, std::nullopt);
  EXPECT_EQ(completed.line(), "completed");
}

}  // namespace
}  // namespace kestrow
