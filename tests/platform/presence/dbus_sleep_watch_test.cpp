/*
 * Checks DbusSleepWatch on a private bus: it passes on PrepareForSleep as true and then false when
 * logind's connection sends it, and ignores other senders and values that are not booleans. Where
 * logind is absent or the bus is not connected, it reports itself unavailable.
 */
#include "platform/presence/dbus_sleep_watch.h"

#include <gtest/gtest.h>

#include <QTest>

#include <vector>

#include "fake_logind.h"
#include "support/private_bus.h"

namespace kestrow::platform {
namespace {

using testing::PrivateBus;

TEST(DbusSleepWatch, HearsLogindGoToSleepAndWakeAndNoOneElse) {
  PrivateBus bus;
  auto logindBus = bus.connect();
  FakeLogind logind(logindBus);
  DbusSleepWatch watch(bus.connect());
  std::vector<bool> heard;
  const auto held = watch.onSleeping([&](bool goingToSleep) { heard.push_back(goingToSleep); });
  watch.start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return watch.available().has_value(); }, 10000));
  EXPECT_EQ(watch.available(), true);

  // Another program sends the same signal, and logind one that is not a boolean: neither counts.
  auto stranger = bus.connect();
  FakeLogind::announcePrepareForSleep(stranger, QVariant(true));
  // Puts the stranger's signal ahead of everything logind sends next.
  flush(stranger);
  FakeLogind::announcePrepareForSleep(logindBus, QVariant(QStringLiteral("yes")));
  FakeLogind::announcePrepareForSleep(logindBus, QVariant(true));
  FakeLogind::announcePrepareForSleep(logindBus, QVariant(false));
  // No mark is needed, as both signals to be ignored arrive before the valid pair. Had the
  // stranger's been counted, heard would begin true, true and the comparison would fail.
  ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() >= 2; }, 10000));
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

TEST(DbusSleepWatch, WithoutLogindIsUnavailableAndSilent) {
  struct Case {
    const char* name;
    bool connected;
  };
  for (const Case c : {Case{"a system bus without logind", true}, Case{"no system bus", false}}) {
    SCOPED_TRACE(c.name);
    PrivateBus bus;
    DbusSleepWatch watch(c.connected ? bus.connect() : QDBusConnection(QStringLiteral("no bus")));
    std::vector<bool> known;
    // Set before start(), so that the one expected answer is caught.
    const auto held = watch.onAvailabilityKnown([&](bool available) { known.push_back(available); });
    watch.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.available().has_value(); }, 10000));
    EXPECT_EQ(watch.available(), false);
    EXPECT_EQ(known, std::vector<bool>{false});
  }
}

}  // namespace
}  // namespace kestrow::platform
