#include "platform/notifications/desktop_notification_hold.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/fake_notification_hold.h"

namespace kestrow::platform {
namespace {

using testing::FakeNotificationHold;

TEST(DesktopNotificationHold, TakesTheFirstWayOfferedOnceTheWaysBeforeItAreKnown) {
  auto server = std::make_shared<FakeNotificationHold>("KDE Plasma");
  auto setting = std::make_shared<FakeNotificationHold>("GNOME");
  DesktopNotificationHold hold({server, setting});
  std::vector<bool> known;
  const auto listening = hold.onAvailabilityKnown([&](bool available) { known.push_back(available); });

  // The setting is known at once, but the server before it is still being asked: nothing is held,
  // since the setting's note could not yet be said to be the one that counts.
  setting->setAvailable(true);
  EXPECT_EQ(hold.available(), std::nullopt);
  hold.hold();
  EXPECT_FALSE(hold.held());
  EXPECT_TRUE(setting->calls.empty());
  EXPECT_TRUE(known.empty());

  server->setAvailable(false);
  EXPECT_EQ(known, std::vector<bool>{true});
  EXPECT_EQ(hold.how(), "GNOME");
  EXPECT_EQ(hold.putBackNote(), "GNOME shown");
  hold.hold();
  EXPECT_TRUE(hold.held());
  hold.release();
  EXPECT_EQ(setting->calls, (std::vector<std::string>{"hold", "release"}));
  EXPECT_TRUE(server->calls.empty());

  // A note goes to every way, offered here or not: the one that understands it puts it back.
  hold.putBack("GNOME shown");
  EXPECT_EQ(server->calls.back(), "putBack GNOME shown");
  EXPECT_EQ(setting->calls.back(), "putBack GNOME shown");
}

TEST(DesktopNotificationHold, WithNoWayOfferedIsUnavailableAndHoldsNothing) {
  auto server = std::make_shared<FakeNotificationHold>("KDE Plasma");
  auto setting = std::make_shared<FakeNotificationHold>("GNOME");
  DesktopNotificationHold hold({server, setting});
  std::vector<bool> known;
  const auto listening = hold.onAvailabilityKnown([&](bool available) { known.push_back(available); });
  server->setAvailable(false);
  setting->setAvailable(false);
  EXPECT_EQ(known, std::vector<bool>{false});
  EXPECT_EQ(hold.how(), "");
  hold.hold();
  EXPECT_FALSE(hold.held());
}

}  // namespace
}  // namespace kestrow::platform
