#include "platform/state/bloc.h"

#include <gtest/gtest.h>

#include <QTest>

#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "support/fake_time.h"
#include "support/gate.h"

namespace kestrow::platform {
namespace {

using testing::FakeTime;
using testing::Gate;

struct Set {
  int value = 0;
  bool operator==(const Set&) const = default;
};
// Waits at the gate, then publishes its value.
struct SetAfterGate {
  Gate* gate = nullptr;
  int value = 0;
  bool operator==(const SetAfterGate&) const = default;
};
struct Fail {
  bool operator==(const Fail&) const = default;
};
struct Unhandled {
  bool operator==(const Unhandled&) const = default;
};
using TestEvent = std::variant<Set, SetAfterGate, Fail, Unhandled>;

struct TestState {
  int value = 0;
  bool operator==(const TestState&) const = default;
};

// A tiny machine: each handler does one thing the guarantees are about.
class TestMachine final : public Bloc<TestEvent, TestState> {
 public:
  TestMachine() : Bloc(TestState{0}) {
    on(&TestMachine::_onSet);
    on(&TestMachine::_onSetAfterGate);
    on(&TestMachine::_onFail);
  }

  void registerSetAgain() { on(&TestMachine::_onSet); }

  std::vector<std::string> log;
  // What the handler read right after publishing, and what listeners saw at their call.
  std::vector<int> readAfterEmit;

 private:
  QCoro::Task<> _onSet(const Set& event, Emitter<TestState>& emit) {
    log.push_back("set " + std::to_string(event.value));
    emit(TestState{event.value});
    readAfterEmit.push_back(emit.state().value);
    co_return;
  }

  QCoro::Task<> _onSetAfterGate(const SetAfterGate& event, Emitter<TestState>& emit) {
    log.push_back("wait " + std::to_string(event.value));
    co_await *event.gate;
    log.push_back("resumed " + std::to_string(event.value));
    emit(TestState{event.value});
  }

  QCoro::Task<> _onFail(const Fail&, Emitter<TestState>&) {
    log.push_back("fail");
    co_await std::suspend_never{};
    throw std::runtime_error("the disk is on fire");
  }
};

struct Recorder {
  explicit Recorder(TestMachine& machine)
      : subscription(machine.subscribe([this, &machine](const TestState& state) {
          seen.push_back(state.value);
          currentAtCall.push_back(machine.state().value);
        })) {}
  std::vector<int> seen;
  std::vector<int> currentAtCall;
  Subscription subscription;
};

// (1) The current state is readable at any time and every new state is published.
TEST(Bloc, CurrentStateIsReadableAndEveryNewStateIsPublished) {
  TestMachine machine;
  Recorder recorder(machine);
  EXPECT_EQ(machine.state().value, 0);

  machine.add(Set{1});
  machine.add(Set{2});
  machine.add(Set{3});
  FakeTime::settle();

  EXPECT_EQ(recorder.seen, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(machine.state().value, 3);

  // A cancelled subscription hears nothing more; the others still do.
  Recorder second(machine);
  recorder.subscription.cancel();
  machine.add(Set{4});
  FakeTime::settle();
  EXPECT_EQ(recorder.seen, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(second.seen, (std::vector<int>{4}));
}

// (2) `add` never runs a handler inside the call; events are delivered later, in the order added.
TEST(Bloc, AddDeliversLaterAndInOrder) {
  TestMachine machine;
  Gate gate;
  gate.open();

  machine.add(Set{1});
  machine.add(SetAfterGate{&gate, 2});
  machine.add(Set{3});
  EXPECT_TRUE(machine.log.empty()) << "a handler ran inside add";
  EXPECT_EQ(machine.state().value, 0);

  FakeTime::settle();
  EXPECT_EQ(machine.log, (std::vector<std::string>{"set 1", "wait 2", "resumed 2", "set 3"}));
  EXPECT_EQ(machine.state().value, 3);
}

// Delivery also happens through the event loop alone, without the test draining anything.
TEST(Bloc, EventLoopDeliversOnItsOwn) {
  TestMachine machine;
  machine.add(Set{9});
  EXPECT_TRUE(QTest::qWaitFor([&] { return machine.state().value == 9; }, 2000));
}

// (3) A handler starts at once even while an earlier handler waits: nothing is serialised,
// queued behind another or dropped.
TEST(Bloc, HandlersInterleaveAtTheirWaits) {
  TestMachine machine;
  Recorder recorder(machine);
  Gate first;
  Gate second;

  machine.add(SetAfterGate{&first, 10});
  machine.add(SetAfterGate{&second, 20});
  machine.add(Set{30});
  FakeTime::settle();

  EXPECT_EQ(machine.log, (std::vector<std::string>{"wait 10", "wait 20", "set 30"}));
  EXPECT_EQ(machine.state().value, 30);

  second.open();
  EXPECT_EQ(machine.state().value, 20);
  first.open();
  EXPECT_EQ(machine.state().value, 10);
  EXPECT_EQ(recorder.seen, (std::vector<int>{30, 20, 10}));
}

// (4) Publishing replaces the current state at once; subscribers are told afterwards.
TEST(Bloc, PublishingReplacesTheStateBeforeTellingSubscribers) {
  TestMachine machine;
  Recorder recorder(machine);

  machine.add(Set{5});
  machine.add(Set{6});
  FakeTime::settle();

  EXPECT_EQ(machine.readAfterEmit, (std::vector<int>{5, 6}));
  EXPECT_EQ(recorder.currentAtCall, (std::vector<int>{5, 6}));
}

// (5) A state equal to the current one is dropped, except the first publication of the machine.
TEST(Bloc, EqualStatesAreDroppedExceptTheFirstPublication) {
  TestMachine machine;
  Recorder recorder(machine);

  machine.add(Set{0});  // equal to the initial state, but the first publication
  machine.add(Set{0});
  machine.add(Set{4});
  machine.add(Set{4});
  machine.add(Set{0});
  FakeTime::settle();

  EXPECT_EQ(recorder.seen, (std::vector<int>{0, 4, 0}));
}

// (6) An error escaping a handler is reported on stderr, leaves the state as it was, and later
// events are handled as before.
TEST(Bloc, HandlerErrorsAreReportedAndNotFatal) {
  TestMachine machine;
  Recorder recorder(machine);
  machine.add(Set{3});
  FakeTime::settle();

  ::testing::internal::CaptureStderr();
  machine.add(Fail{});
  machine.add(Set{8});
  FakeTime::settle();
  const std::string errors = ::testing::internal::GetCapturedStderr();

  EXPECT_NE(errors.find("uncaught error"), std::string::npos) << errors;
  EXPECT_NE(errors.find("the disk is on fire"), std::string::npos) << errors;
  EXPECT_NE(errors.find("Fail"), std::string::npos) << "the report names the event: " << errors;
  EXPECT_EQ(recorder.seen, (std::vector<int>{3, 8}));
  EXPECT_EQ(machine.state().value, 8);
}

TEST(Bloc, MisuseIsRefusedWithTheTypeNamed) {
  TestMachine machine;
  try {
    machine.add(Unhandled{});
    FAIL() << "an event without a handler was accepted";
  } catch (const std::logic_error& error) {
    EXPECT_NE(std::string(error.what()).find("Unhandled"), std::string::npos) << error.what();
  }
  try {
    machine.registerSetAgain();
    FAIL() << "a second handler for one event type was accepted";
  } catch (const std::logic_error& error) {
    EXPECT_NE(std::string(error.what()).find("Set"), std::string::npos) << error.what();
  }
}

// A machine whose handler reports to a count that outlives the machine.
class CountingMachine final : public Bloc<TestEvent, TestState> {
 public:
  explicit CountingMachine(int& handled) : Bloc(TestState{0}) {
    on<Set>([&handled](const Set&, Emitter<TestState>&) -> QCoro::Task<> {
      ++handled;
      co_return;
    });
  }
};

TEST(Bloc, EventsForAMachineThatIsGoneAreDiscarded) {
  int handledByGone = 0;
  int handledByKept = 0;
  auto gone = std::make_unique<CountingMachine>(handledByGone);
  CountingMachine kept(handledByKept);
  gone->add(Set{1});
  kept.add(Set{1});
  gone.reset();
  FakeTime::settle();
  EXPECT_EQ(handledByKept, 1) << "the queue was not delivered";
  EXPECT_EQ(handledByGone, 0) << "a handler ran for a machine that was gone";
}

}  // namespace
}  // namespace kestrow::platform
