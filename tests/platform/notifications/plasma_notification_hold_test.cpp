/*
 * Tests a notification hold against a fake server, both connected to a bus made for the test. The
 * hold's calls arrive in the fake's handleMessage, which records them, changes its set of cookies
 * and answers; when the Inhibited property flips, a PropertiesChanged signal goes back. Both sides
 * live in one process and depend on the Qt event loop, so the tests wait before they look:
 * qWaitFor for something that should happen, settle to give unwanted traffic time to show.
 */
#include "platform/notifications/plasma_notification_hold.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QTest>

#include <optional>
#include <vector>

#include "support/private_bus.h"

namespace kestrow::platform {
namespace {

using testing::PrivateBus;

// A notification server as far as a hold asks it: what it offers (by capability, by
// introspection, or neither), Inhibit and UnInhibit as Plasma's do (each Inhibit sets the Inhibited
// property until its cookie is given back), and Inhibited also set by the desktop itself, as
// during a presentation. Inhibit's answers can be kept back, to answer them later.
class FakeNotificationServer : public QDBusVirtualObject {
 public:
  // Says only how Inhibit is advertised: handleMessage serves it alike for byCapability and
  // byIntrospection, and refuses it for nothing.
  enum class Offers { byCapability, byIntrospection, nothing };

  FakeNotificationServer(QDBusConnection bus, Offers offers, bool desktopQuiet = false)
      : _bus(std::move(bus)), _offers(offers), _desktopQuiet(desktopQuiet) {
    // The object is registered before the service name is taken, so that a client calling as soon
    // as the name appears finds something that answers at this path.
    _bus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), this);
    _bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
  }

  QString introspect(const QString&) const override {
    // Also what a server without Inhibit says: the same interface, without the method.
    QString methods = QStringLiteral("<method name=\"GetCapabilities\"><arg type=\"as\" direction=\"out\"/></method>");
    if (_offers == Offers::byIntrospection) {
      methods += QStringLiteral(
          "<method name=\"Inhibit\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
          "<arg type=\"a{sv}\" direction=\"in\"/><arg type=\"u\" direction=\"out\"/></method>");
    }
    // The second interface has an Inhibit whatever is offered, so a plain search of the XML for
    // that method name would find one even under Offers::nothing.
    return QStringLiteral("<interface name=\"org.freedesktop.Notifications\">") + methods +
           QStringLiteral("</interface><interface name=\"org.example.Other\"><method name=\"Inhibit\"/></interface>");
  }

  // True tells Qt that the call was dealt with, even if its answer is kept back; false makes Qt
  // answer with an error, which is what Inhibit gets under Offers::nothing.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const auto arguments = message.arguments();
    const QString member = message.member();
    if (member == QStringLiteral("GetCapabilities")) {
      QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};
      if (_offers == Offers::byCapability) capabilities << QStringLiteral("inhibitions");
      connection.send(message.createReply(capabilities));
    } else if (member == QStringLiteral("Get") && arguments.size() == 2 && arguments[1] == QStringLiteral("Inhibited")) {
      // Properties.Get returns a D-Bus variant, so the boolean is wrapped in a QDBusVariant; a
      // bare boolean would go out with another signature.
      connection.send(message.createReply(QVariant::fromValue(QDBusVariant(inhibited()))));
    } else if (member == QStringLiteral("Inhibit") && _offers != Offers::nothing && arguments.size() == 3) {
      // Recorded before the answer is sent or kept, so that a test can wait for the request while
      // its answer is still held back.
      inhibitedFor.push_back(arguments[0].toString());
      if (keepAnswers) {
        kept.push_back(message);
      } else {
        answer(message);
      }
    } else if (member == QStringLiteral("UnInhibit") && arguments.size() == 1) {
      const uint cookie = arguments[0].toUInt();
      // Noted even if the cookie is not held, so a cookie given back twice shows up here; the
      // erase then finds nothing and no signal is sent.
      given.push_back(cookie);
      _changing([&] { std::erase(_cookies, cookie); });
      connection.send(message.createReply());
    } else {
      return false;
    }
    return true;
  }

  // If this cookie turns Inhibited on, the signal leaves before the reply on the same connection:
  // the client hears that the server is inhibited before it learns its cookie.
  void answer(const QDBusMessage& inhibit) {
    const uint cookie = ++_lastCookie;
    _changing([&] { _cookies.push_back(cookie); });
    _bus.send(inhibit.createReply(QVariant::fromValue(cookie)));
  }

  void answerKept() {
    for (const auto& message : std::exchange(kept, {})) answer(message);
  }

  void setDesktopQuiet(bool quiet) {
    _changing([&] { _desktopQuiet = quiet; });
  }

  bool inhibited() const { return _desktopQuiet || !_cookies.empty(); }
  std::vector<uint> cookies() const { return _cookies; }

  // PropertiesChanged of Inhibited, as the server says it, or as anyone could.
  static void announceInhibited(QDBusConnection from, const QVariant& value) {
    // Path, interface and contents are the same whoever sends this, so a receiver can tell the
    // server from a stranger only by the sender.
    auto signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                             QStringLiteral("org.freedesktop.DBus.Properties"),
                                             QStringLiteral("PropertiesChanged"));
    signal << QStringLiteral("org.freedesktop.Notifications") << QVariantMap{{QStringLiteral("Inhibited"), value}}
           << QStringList{};
    from.send(signal);
  }

  bool keepAnswers = false;
  std::vector<QDBusMessage> kept;
  std::vector<QString> inhibitedFor;
  std::vector<uint> given;

 private:
  // Signals only when the combined state flips. With a cookie held, setDesktopQuiet(true) is not
  // announced, and giving the cookie back afterwards is not either, as Inhibited stays true
  // throughout.
  void _changing(const std::function<void()>& change) {
    const bool before = inhibited();
    change();
    if (inhibited() != before) announceInhibited(_bus, inhibited());
  }

  QDBusConnection _bus;
  Offers _offers;
  bool _desktopQuiet;
  std::vector<uint> _cookies;
  uint _lastCookie = 40;
};

// Makes sure the daemon has passed on everything `connection` sent so far, and the answers to it
// have come back and been handled.
void settle(QDBusConnection connection) {
  // The daemon takes the messages of one connection in order, so once this blocking call returns,
  // what was sent before it has been through the daemon.
  connection.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                 QStringLiteral("/org/freedesktop/DBus"),
                                                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
  // The blocking call does not run the event loop; these 50 ms let the signals and replies that
  // have arrived reach their handlers.
  QTest::qWait(50);
}

void awaitAvailability(const PlasmaNotificationHold& hold) {
  ASSERT_TRUE(QTest::qWaitFor([&] { return hold.available().has_value(); }, 10000));
}

TEST(PlasmaNotificationHold, IsOfferedOnlyWhereTheServerSaysItCanInhibit) {
  using Offers = FakeNotificationServer::Offers;
  struct Case {
    const char* name;
    std::optional<Offers> server;  // nothing: no server on the bus
    bool available;
  };
  const Case cases[] = {
      {"the inhibitions capability", Offers::byCapability, true},
      {"Inhibit in the server's introspection", Offers::byIntrospection, true},
      {"a server without Inhibit (Inhibit elsewhere only)", Offers::nothing, false},
      {"no notification server", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrivateBus bus;
    std::optional<FakeNotificationServer> server;
    if (c.server) server.emplace(bus.connect(), *c.server);
    PlasmaNotificationHold hold(bus.connect(), QStringLiteral("io.github.kestrow.Kestrow"));
    std::vector<bool> known;
    const auto listening = hold.onAvailabilityKnown([&](bool available) { known.push_back(available); });
    hold.start();
    awaitAvailability(hold);
    // Exactly one entry: the listener is told once, also when the answer is no.
    EXPECT_EQ(known, std::vector<bool>{c.available});
    EXPECT_EQ(hold.how(), c.available ? "KDE Plasma" : "");
    EXPECT_EQ(hold.putBackNote(), "");

    // Where it is not offered, holding does nothing at all.
    hold.hold();
    // The event loop has not run since hold(), so held() has to be true before the server has
    // answered.
    EXPECT_EQ(hold.held(), c.available);
    if (server) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return server->inhibitedFor.size() == (c.available ? 1u : 0u); }, 10000));
    }
  }
}

TEST(PlasmaNotificationHold, HoldsOnceAndGivesItsCookieBackHoweverTheAnswersInterleave) {
  struct Case {
    const char* name;
    bool holdBeforeKnown;
    bool releaseBeforeAnswer;
  };
  const Case cases[] = {
      {"held and released in turn", false, false},
      {"held while the server was still being asked", true, false},
      {"released before the server answered the hold", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrivateBus bus;
    auto serverBus = bus.connect();
    FakeNotificationServer server(serverBus, FakeNotificationServer::Offers::byCapability);
    server.keepAnswers = c.releaseBeforeAnswer;
    auto holdBus = bus.connect();
    PlasmaNotificationHold hold(holdBus, QStringLiteral("io.github.kestrow.Kestrow"));
    hold.start();
    // Asked for before it is known whether the server can inhibit: the wish has to be kept until
    // then, and the two calls below must not add a second Inhibit.
    if (c.holdBeforeKnown) hold.hold();
    awaitAvailability(hold);
    hold.hold();
    hold.hold();  // the same hold
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.inhibitedFor.size() == 1; }, 10000));
    EXPECT_EQ(server.inhibitedFor[0], QStringLiteral("io.github.kestrow.Kestrow"));
    if (c.releaseBeforeAnswer) {
      // The hold has no cookie yet. answerKept then hands out 41, and the hold has to send it
      // straight back, or the server would stay inhibited.
      hold.release();
      server.answerKept();
      ASSERT_TRUE(QTest::qWaitFor([&] { return server.cookies().empty() && !server.given.empty(); }, 10000));
      EXPECT_FALSE(hold.held());
    } else {
      ASSERT_TRUE(QTest::qWaitFor([&] { return server.cookies().size() == 1; }, 10000));
      // The server lists the cookie before its reply is sent, so the wait above is not enough for
      // the hold to have received it.
      settle(holdBus);
      EXPECT_TRUE(hold.held());
      hold.release();
      hold.release();  // nothing more to give back
      ASSERT_TRUE(QTest::qWaitFor([&] { return server.cookies().empty(); }, 10000));
    }
    settle(holdBus);
    EXPECT_EQ(server.inhibitedFor.size(), 1u);
    // The counter starts at 40, so the first cookie is 41. A second entry would mean that the
    // repeated release() had given something back again.
    EXPECT_EQ(server.given, std::vector<uint>{41});

    // Held again after that: a hold of its own, given back in turn.
    server.keepAnswers = false;
    hold.hold();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.cookies().size() == 1; }, 10000));
    settle(holdBus);
    hold.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.cookies().empty(); }, 10000));
  }
}

TEST(PlasmaNotificationHold, IsQuietWhileTheDesktopHoldsNotificationsBackHeardOnlyFromTheServer) {
  PrivateBus bus;
  auto serverBus = bus.connect();
  // Quiet from construction on, which sends no signal: the hold can learn of it only by asking for
  // the property.
  FakeNotificationServer server(serverBus, FakeNotificationServer::Offers::byCapability, true);
  auto holdBus = bus.connect();
  PlasmaNotificationHold hold(holdBus, QStringLiteral("io.github.kestrow.Kestrow"));
  std::vector<bool> heard;
  const auto listening = hold.onQuietChanged([&](bool quiet) { heard.push_back(quiet); });
  hold.start();
  // Read once at the start: a presentation was already on.
  ASSERT_TRUE(QTest::qWaitFor([&] { return hold.quiet(); }, 10000));
  EXPECT_EQ(heard, std::vector<bool>{true});

  server.setDesktopQuiet(false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() == 2; }, 10000));
  EXPECT_FALSE(hold.quiet());

  // Another program says the server is quiet, and the server says it in a form that is no
  // boolean: neither counts.
  auto stranger = bus.connect();
  FakeNotificationServer::announceInhibited(stranger, QVariant(true));
  // QVariant would convert this text to a true boolean, so the hold has to check the type of the
  // value and not just convert it.
  FakeNotificationServer::announceInhibited(serverBus, QVariant(QStringLiteral("true")));
  settle(stranger);
  settle(serverBus);
  settle(holdBus);
  EXPECT_FALSE(hold.quiet());

  server.setDesktopQuiet(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() == 3; }, 10000));
  EXPECT_TRUE(hold.quiet());
  server.setDesktopQuiet(false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() == 4; }, 10000));
  // One entry for each real change; a signal wrongly believed above would have left an extra one.
  EXPECT_EQ(heard, (std::vector<bool>{true, false, true, false}));
}

TEST(PlasmaNotificationHold, ItsOwnHoldDoesNotMakeTheDesktopQuiet) {
  PrivateBus bus;
  auto serverBus = bus.connect();
  FakeNotificationServer server(serverBus, FakeNotificationServer::Offers::byCapability);
  auto holdBus = bus.connect();
  PlasmaNotificationHold hold(holdBus, QStringLiteral("io.github.kestrow.Kestrow"));
  std::vector<bool> heard;
  const auto listening = hold.onQuietChanged([&](bool quiet) { heard.push_back(quiet); });
  hold.start();
  awaitAvailability(hold);
  hold.hold();
  // The server says Inhibited because of Kestrow's own hold.
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.inhibited(); }, 10000));
  settle(serverBus);
  settle(holdBus);
  // The signal that Inhibited is true has been passed on by now, so the hold must have put it down
  // to its own cookie.
  EXPECT_FALSE(hold.quiet());
  hold.release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !server.inhibited(); }, 10000));
  settle(serverBus);
  settle(holdBus);
  EXPECT_FALSE(hold.quiet());
  EXPECT_TRUE(heard.empty());

  // Released while a presentation goes on: the desktop's own quiet is heard once the hold is gone.
  hold.hold();
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.cookies().size() == 1; }, 10000));
  // Inhibited is already true through the cookie, so no signal is sent here, nor by the UnInhibit
  // that follows. The hold has to find out about the desktop's quiet without a new signal.
  server.setDesktopQuiet(true);
  settle(serverBus);
  settle(holdBus);
  EXPECT_FALSE(hold.quiet());
  hold.release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return hold.quiet(); }, 10000));
  EXPECT_EQ(heard, std::vector<bool>{true});
}

}  // namespace
}  // namespace kestrow::platform
