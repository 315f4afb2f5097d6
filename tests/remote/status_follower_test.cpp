#include "remote/status_follower.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "features/timer/presentation/remote/timer_remote.h"
#include "platform/instance/single_instance.h"
#include "remote/bus_address.h"
#include "remote/timer_bus_object.h"
#include "support/await_task.h"
#include "support/frame_fixture.h"
#include "support/private_bus.h"

namespace kestrow {
namespace {

// A Kestrow on a bus as the program has it: the instance holding the name, the timer on it, at
// rest ("ready").
struct BusKestrow {
  testing::FrameFixture frame;
  platform::SingleInstance instance;

  explicit BusKestrow(QDBusConnection bus) : instance(std::move(bus), bus::service) {
    if (testing::awaitTask(instance.claim()) != platform::SingleInstance::Role::primary) {
      throw std::runtime_error("the private bus gave the name to someone else");
    }
    new TimerBusObject(std::make_shared<TimerRemote>(frame.timer, frame.settings), instance);
  }
};

std::vector<std::string> linesOf(std::FILE* file) {
  std::vector<std::string> lines(1);
  std::rewind(file);
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
    if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += static_cast<char>(c);
    }
  }
  lines.pop_back();
  return lines;
}

// `status --follow` through Kestrows that come, quit as they are asked to (the event loop ends, as
// at Ctrl+Q or SIGTERM, and the name goes) and vanish (the name goes with nothing said, as at a
// kill): each absence ends in one "not running" line, then the follower ends with 0 after a clean
// quit and 3 otherwise, or with --wait follows the next Kestrow.
TEST(CommandLine, StatusFollowSaysWhenKestrowIsNotRunning) {
  enum class Step { comes, follow, quits, vanishes };
  const std::string ready = "ready";
  const std::string away = "not running";
  const std::string readyJson =
      R"({"status":"initial","phase":null,"phaseIndex":null,"phaseCount":0,"remainingSeconds":0,)"
      R"("phaseTotalSeconds":0,"targetEndTime":null})";
  const std::string awayJson =
      R"({"status":"notRunning","phase":null,"phaseIndex":null,"phaseCount":0,"remainingSeconds":0,)"
      R"("phaseTotalSeconds":0,"targetEndTime":null})";
  const struct {
    const char* what;
    bool json;
    bool wait;
    std::vector<Step> steps;
    std::vector<std::string> lines;
    std::optional<int> status;  // nothing: still following
  } cases[] = {
      {"a clean quit", false, false, {Step::comes, Step::follow, Step::quits}, {ready, away}, 0},
      {"a vanished name", false, false, {Step::comes, Step::follow, Step::vanishes}, {ready, away}, 3},
      {"nobody at the start", false, false, {Step::follow}, {away}, 3},
      {"a clean quit, JSON", true, false, {Step::comes, Step::follow, Step::quits}, {readyJson, awayJson}, 0},
      {"a vanished name, JSON", true, false, {Step::comes, Step::follow, Step::vanishes}, {readyJson, awayJson}, 3},
      {"waiting through absences",
       false,
       true,
       {Step::follow, Step::comes, Step::vanishes, Step::comes, Step::quits, Step::comes},
       {away, ready, away, ready, away, ready},
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::PrivateBus bus;
    std::unique_ptr<BusKestrow> kestrow;
    std::unique_ptr<StatusFollower> follower;
    std::FILE* out = std::tmpfile();
    const auto lastIs = [&](const std::string& line) {
      return QTest::qWaitFor([&] {
        const auto lines = linesOf(out);
        return (!lines.empty() && lines.back() == line) || (follower && follower->status());
      }, 10000);
    };
    for (const Step step : c.steps) {
      switch (step) {
        case Step::comes:
          kestrow = std::make_unique<BusKestrow>(bus.connect());
          if (follower) {
            EXPECT_TRUE(lastIs(c.json ? readyJson : ready));
          }
          break;
        case Step::follow:
          follower = std::make_unique<StatusFollower>(bus.connect(), out, c.json, c.wait);
          follower->start();
          EXPECT_TRUE(lastIs(kestrow ? (c.json ? readyJson : ready) : (c.json ? awayJson : away)));
          break;
        case Step::quits:
          // As the program quits: its event loop ends, then the instance lets the name go.
          QTimer::singleShot(0, qApp, &QCoreApplication::quit);
          QCoreApplication::exec();
          kestrow->instance.leave();
          kestrow.reset();
          EXPECT_TRUE(lastIs(c.json ? awayJson : away));
          break;
        case Step::vanishes:
          kestrow.reset();
          EXPECT_TRUE(lastIs(c.json ? awayJson : away));
          break;
      }
    }
    if (c.status) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return follower->status().has_value(); }, 10000));
    }
    EXPECT_EQ(linesOf(out), c.lines);
    EXPECT_EQ(follower->status(), c.status);
    follower.reset();
    kestrow.reset();
    std::fclose(out);
  }
}

}  // namespace
}  // namespace kestrow
