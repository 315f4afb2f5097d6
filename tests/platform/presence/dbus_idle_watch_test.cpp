#include <gtest/gtest.h>

#include <QTest>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "fake_idle_services.h"
#include "fake_logind.h"
#include "platform/presence/chosen_idle_watch.h"
#include "platform/presence/dbus_mutter_idle_watch.h"
#include "platform/presence/dbus_screensaver_idle_watch.h"
#include "support/private_bus.h"

namespace kestrow::platform {
namespace {

using std::chrono::milliseconds;
using testing::PrivateBus;

// What a watch said, in order: "away <ms>" and "back".
struct Heard {
  std::vector<std::string> said;

  void watch(IdleWatch& watch, long long threshold) {
    watch.watch(
        milliseconds(threshold), [this](milliseconds idle) { said.push_back("away " + std::to_string(idle.count())); },
        [this] { said.push_back("back"); });
  }
  [[nodiscard]] bool await(std::size_t count) const {
    return QTest::qWaitFor([&] { return said.size() >= count; }, 10000);
  }
};

// Makes sure `service` has handled every call `client` sent before: the service's connection
// hands on its messages in order, so a mark from the client reaching it comes after them.
void awaitCallsHandled(QDBusConnection client, QDBusConnection service) {
  BusMark mark(service);
  flush(service);  // its match rule is in place before the mark is sent
  BusMark::send(client);
  ASSERT_TRUE(QTest::qWaitFor([&] { return mark.marks == 1; }, 10000));
}

TEST(DbusMutterIdleWatch, SaysAwayAndBackInTurnAndHearsOnlyMutter) {
  PrivateBus bus;
  auto mutterBus = bus.connect();
  auto watchBus = bus.connect();
  FakeMutter mutter(mutterBus);
  DbusMutterIdleWatch watch(watchBus);
  ASSERT_TRUE(watch.available());
  Heard heard;
  heard.watch(watch, 5000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return mutter.watches.size() == 1; }, 10000));
  const uint idleId = mutter.watches.begin()->first;
  EXPECT_EQ(mutter.watches.begin()->second.interval, 5000U);

  // Another program fires the watch's id, and Mutter itself in a form that is not a uint32:
  // neither is taken for the person leaving.
  auto stranger = bus.connect();
  FakeMutter::announceFired(stranger, idleId);
  flush(stranger);
  auto notUint = QDBusMessage::createTargetedSignal(watchBus.baseService(), FakeMutter::path, FakeMutter::interface,
                                                    QStringLiteral("WatchFired"));
  notUint << QStringLiteral("1");
  mutterBus.send(notUint);
  flush(mutterBus);
  awaitCallsHandled(watchBus, mutterBus);
  EXPECT_EQ(mutter.calls[QStringLiteral("AddUserActiveWatch")], 0);
  EXPECT_TRUE(heard.said.empty());

  mutter.idleFor(7000);
  ASSERT_TRUE(heard.await(1));
  mutter.idleFor(9000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return mutter.watches.size() == 2; }, 10000));
  mutter.input();
  ASSERT_TRUE(heard.await(2));
  mutter.input();
  mutter.idleFor(5000);
  ASSERT_TRUE(heard.await(3));
  ASSERT_TRUE(QTest::qWaitFor([&] { return mutter.watches.size() == 2; }, 10000));
  mutter.input();
  ASSERT_TRUE(heard.await(4));
  EXPECT_EQ(heard.said, (std::vector<std::string>{"away 7000", "back", "away 5000", "back"}));
  // The idle watch stays for the next absence; the user-active ones went as they fired.
  awaitCallsHandled(watchBus, mutterBus);
  EXPECT_EQ(mutter.watches.size(), 1U);
  EXPECT_EQ(mutter.watches.count(idleId), 1U);
}

TEST(DbusMutterIdleWatch, SomeoneIdleLongerAlreadyIsAwayAtOnce) {
  PrivateBus bus;
  FakeMutter mutter(bus.connect());
  mutter.idleMs = 9000;
  DbusMutterIdleWatch watch(bus.connect());
  Heard heard;
  heard.watch(watch, 5000);
  ASSERT_TRUE(heard.await(1));
  EXPECT_EQ(heard.said, std::vector<std::string>{"away 9000"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return mutter.watches.size() == 2; }, 10000));
  mutter.input();
  ASSERT_TRUE(heard.await(2));
  EXPECT_EQ(heard.said[1], "back");
}

// A watch replaced, even before Mutter answered its first, and a watch stopped leave no watch of
// theirs in Mutter (it would go on firing for nobody) and never call their callbacks again.
TEST(DbusMutterIdleWatch, AReplacedOrStoppedWatchLeavesNothingBehind) {
  PrivateBus bus;
  auto mutterBus = bus.connect();
  auto watchBus = bus.connect();
  FakeMutter mutter(mutterBus);
  DbusMutterIdleWatch watch(watchBus);
  Heard first;
  Heard unanswered;
  Heard second;
  first.watch(watch, 1000);
  unanswered.watch(watch, 2000);
  second.watch(watch, 5000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return mutter.calls[QStringLiteral("RemoveWatch")] == 2; }, 10000));
  awaitCallsHandled(watchBus, mutterBus);
  ASSERT_EQ(mutter.watches.size(), 1U);
  EXPECT_EQ(mutter.watches.begin()->second.interval, 5000U);

  mutter.idleFor(5000);
  ASSERT_TRUE(second.await(1));
  // Replaced while away: the new watch starts from "not away", so input says nothing.
  Heard third;
  third.watch(watch, 8000);
  mutter.input();
  awaitCallsHandled(watchBus, mutterBus);
  ASSERT_TRUE(QTest::qWaitFor([&] { return mutter.watches.size() == 1; }, 10000));
  EXPECT_EQ(mutter.watches.begin()->second.interval, 8000U);
  mutter.idleFor(8000);
  ASSERT_TRUE(third.await(1));

  watch.stop();
  awaitCallsHandled(watchBus, mutterBus);
  EXPECT_TRUE(mutter.watches.empty());
  mutter.input();
  mutter.idleFor(9000);
  awaitCallsHandled(mutterBus, watchBus);
  EXPECT_TRUE(first.said.empty());
  EXPECT_TRUE(unanswered.said.empty());
  EXPECT_EQ(second.said, std::vector<std::string>{"away 5000"});
  EXPECT_EQ(third.said, std::vector<std::string>{"away 8000"});
}

// gnome-shell restarting takes its watches with it; the watch sets them again on the new one.
TEST(DbusMutterIdleWatch, AMutterThatRestartsIsWatchedAgain) {
  PrivateBus bus;
  std::optional<FakeMutter> mutter(std::in_place, bus.connect());
  DbusMutterIdleWatch watch(bus.connect());
  Heard heard;
  heard.watch(watch, 5000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return mutter->watches.size() == 1; }, 10000));
  mutter.reset();
  FakeMutter restarted(bus.connect(), 100);
  ASSERT_TRUE(QTest::qWaitFor([&] { return restarted.watches.size() == 1; }, 10000));
  restarted.idleFor(6000);
  ASSERT_TRUE(heard.await(1));
  EXPECT_EQ(heard.said, std::vector<std::string>{"away 6000"});
}

TEST(DbusScreenSaverIdleWatch, ItsActivityIsTheAbsenceAndOnlyItsOwnerIsHeard) {
  struct Case {
    const char* name;
    long long idleSeconds;
    std::string away;
  };
  const Case cases[] = {
      {"the idle time it answers", 420, "away 420000"},
      {"the threshold where it does not answer", -1, "away 5000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrivateBus bus;
    auto serviceBus = bus.connect();
    auto watchBus = bus.connect();
    FakeScreenSaverService screenSaver(serviceBus);
    screenSaver.idleSeconds = c.idleSeconds;
    DbusScreenSaverIdleWatch watch(watchBus);
    ASSERT_TRUE(watch.available());
    Heard heard;
    heard.watch(watch, 5000);
    BusMark mark(watchBus);
    flush(watchBus);
    auto stranger = bus.connect();
    FakeScreenSaverService::announce(stranger, QVariant(true));
    flush(stranger);
    FakeScreenSaverService::announce(serviceBus, QVariant(QStringLiteral("true")));
    BusMark::send(serviceBus);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mark.marks == 1; }, 10000));
    awaitCallsHandled(watchBus, serviceBus);
    awaitCallsHandled(serviceBus, watchBus);
    EXPECT_TRUE(heard.said.empty());

    screenSaver.setActive(true);
    ASSERT_TRUE(heard.await(1));
    screenSaver.setActive(false);
    ASSERT_TRUE(heard.await(2));
    EXPECT_EQ(heard.said, (std::vector<std::string>{c.away, "back"}));
  }
}

TEST(DbusScreenSaverIdleWatch, ARunningScreenSaverIsAwayAtOnceAndAStoppedWatchSaysNothing) {
  PrivateBus bus;
  auto serviceBus = bus.connect();
  auto watchBus = bus.connect();
  FakeScreenSaverService screenSaver(serviceBus, true);
  screenSaver.idleSeconds = 60;
  DbusScreenSaverIdleWatch watch(watchBus);
  Heard first;
  first.watch(watch, 5000);
  ASSERT_TRUE(first.await(1));
  EXPECT_EQ(first.said, std::vector<std::string>{"away 60000"});
  // Replaced while the screensaver runs: the new watch is away at once too, the old one hears
  // nothing more; stopped, nothing at all.
  Heard second;
  second.watch(watch, 5000);
  ASSERT_TRUE(second.await(1));
  watch.stop();
  screenSaver.setActive(false);
  screenSaver.setActive(true);
  awaitCallsHandled(serviceBus, watchBus);
  awaitCallsHandled(watchBus, serviceBus);
  awaitCallsHandled(serviceBus, watchBus);
  EXPECT_EQ(first.said, std::vector<std::string>{"away 60000"});
  EXPECT_EQ(second.said, std::vector<std::string>{"away 60000"});
}

TEST(ChosenIdleWatch, PicksWhatTheDesktopOffers) {
  struct Case {
    const char* name;
    QString platform;
    bool mutter;
    bool screenSaver;
    QString chosen;  // empty: none available
  };
  const Case cases[] = {
      {"Wayland without ext-idle-notify, on GNOME", QStringLiteral("wayland"), true, true, QStringLiteral("GNOME")},
      {"Wayland with a screensaver alone", QStringLiteral("wayland"), false, true, QStringLiteral("Screensaver")},
      {"Wayland with nothing", QStringLiteral("wayland"), false, false, QString()},
      {"X11 without an X server answering, on GNOME", QStringLiteral("xcb"), true, false, QStringLiteral("GNOME")},
      {"no desktop at all", QStringLiteral("offscreen"), true, true, QString()},
  };
  const QByteArray display = qgetenv("DISPLAY");
  qputenv("DISPLAY", ":4093");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrivateBus bus;
    std::optional<FakeMutter> mutter;
    std::optional<FakeScreenSaverService> screenSaver;
    if (c.mutter) mutter.emplace(bus.connect());
    if (c.screenSaver) {
      screenSaver.emplace(bus.connect(), true);
      screenSaver->idleSeconds = -1;  // so its away is the threshold
    }
    ChosenIdleWatch watch(c.platform, bus.connect());
    EXPECT_EQ(watch.name(), c.chosen);
    EXPECT_EQ(watch.available(), !c.chosen.isEmpty());
    if (c.chosen.isEmpty()) continue;
    // What it picked is what it watches through.
    Heard heard;
    if (mutter) mutter->idleMs = 7000;
    heard.watch(watch, 5000);
    ASSERT_TRUE(heard.await(1));
    EXPECT_EQ(heard.said, std::vector<std::string>{c.chosen == QStringLiteral("GNOME") ? "away 7000" : "away 5000"});
  }
  qputenv("DISPLAY", display);
}

TEST(DbusIdleWatches, WithoutTheirServiceAreUnavailableAndQuiet) {
  PrivateBus bus;
  for (const bool connected : {true, false}) {
    SCOPED_TRACE(connected ? "a bus without the service" : "no bus");
    const auto connection = connected ? bus.connect() : QDBusConnection(QStringLiteral("no bus"));
    DbusMutterIdleWatch mutter(connection);
    DbusScreenSaverIdleWatch screenSaver(connection);
    EXPECT_FALSE(mutter.available());
    EXPECT_FALSE(screenSaver.available());
    Heard heard;
    heard.watch(mutter, 1);
    heard.watch(screenSaver, 1);
    QTest::qWait(0);
    EXPECT_TRUE(heard.said.empty());
  }
}

}  // namespace
}  // namespace kestrow::platform
