#include "remote/bus_client.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

#include "features/timer/presentation/remote/timer_remote.h"
#include "platform/instance/single_instance.h"
#include "remote/bus_address.h"
#include "remote/timer_bus_object.h"
#include "support/await_task.h"
#include "support/frame_fixture.h"
#include "support/private_bus.h"

namespace kestrow {
namespace {

using namespace std::chrono_literals;

// `kestrow start` while no Kestrow runs: the one it opens takes the name a while later and
// offers its timer later still, as a Kestrow starting up does, all in this process's event loop.
// The start waits for both without holding that loop up, and the session it asks for runs.
TEST(BusClient, StartWaitsForTheKestrowItOpensToTakeTheNameAndOfferItsTimer) {
  testing::PrivateBus bus;
  testing::FrameFixture frame;
  auto remote = std::make_shared<TimerRemote>(frame.timer, frame.settings);
  std::unique_ptr<platform::SingleInstance> instance;
  int launched = 0;
  const auto launch = [&]() -> std::optional<QString> {
    ++launched;
    QTimer::singleShot(300ms, [&] {
      instance = std::make_unique<platform::SingleInstance>(bus.connect(), bus::service);
      if (testing::awaitTask(instance->claim()) != platform::SingleInstance::Role::primary) {
        ADD_FAILURE() << "the private bus gave the name to someone else";
        return;
      }
      QTimer::singleShot(300ms, [&] { new TimerBusObject(remote, *instance); });
    });
    return std::nullopt;
  };

  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int status =
      runCommand(Command{.kind = Command::Kind::start, .minutes = 25}, bus.connect(), out, err, launch);
  EXPECT_EQ(status, exitStatus::done);
  EXPECT_EQ(launched, 1);
  EXPECT_EQ(remote->status().line().toStdString(), "running focus 1/1 25:00 left");
  std::fclose(out);
  std::fclose(err);
  instance.reset();
}

}  // namespace
}  // namespace kestrow
