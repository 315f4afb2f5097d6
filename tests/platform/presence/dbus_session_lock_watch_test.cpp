/*
 * Runs DbusSessionLockWatch on private system and session buses, where a fake logind or a bare
 * screensaver name plays the desktop. The tests start the watch and wait until available() holds a
 * value before judging it, since the answer arrives over D-Bus. Signals then go out from the
 * service's own connection or from a stranger's. To show that a signal was ignored, a BusMark is
 * sent behind it, and its arrival proves the signal was delivered first.
 */
#include "platform/presence/dbus_session_lock_watch.h"

#include <gtest/gtest.h>

#include <QTest>

#include <optional>
#include <vector>

#include "fake_logind.h"
#include "support/private_bus.h"

namespace kestrow::platform {
namespace {

using testing::PrivateBus;

// A screensaver service: it owns its name and says ActiveChanged on its path.
struct FakeScreenSaver {
  QString service;
  QString path;

  // Signals carry the connection they were sent from, so only those announced from this same bus
  // come from the name's owner.
  void own(QDBusConnection bus) const { bus.registerService(service); }
  void announce(QDBusConnection from, const QVariant& active) const {
    // The second argument is the interface, which both screensavers spell like their service name.
    auto signal = QDBusMessage::createSignal(path, service, QStringLiteral("ActiveChanged"));
    signal << active;
    from.send(signal);
  }
};

const FakeScreenSaver freedesktop{QStringLiteral("org.freedesktop.ScreenSaver"),
                                  QStringLiteral("/org/freedesktop/ScreenSaver")};
const FakeScreenSaver gnome{QStringLiteral("org.gnome.ScreenSaver"),
                            QStringLiteral("/org/gnome/ScreenSaver")};

// An answer of false ends the wait just as true does; callers check which one it was. The event
// loop runs meanwhile, so that D-Bus replies get delivered.
void awaitAvailability(const DbusSessionLockWatch& watch) {
  ASSERT_TRUE(QTest::qWaitFor([&] { return watch.available().has_value(); }, 10000));
}

TEST(DbusSessionLockWatch, EachSourceLocksAndUnlocksAndOnlyItsOwnerIsHeard) {
  enum class Source { logindBySessionId, logindByProcess, freedesktopScreenSaver, gnomeScreenSaver };
  struct Case {
    const char* name;
    Source source;
  };
  const Case cases[] = {
      {"logind, the session by XDG_SESSION_ID", Source::logindBySessionId},
      {"logind, the session by process id", Source::logindByProcess},
      {"org.freedesktop.ScreenSaver", Source::freedesktopScreenSaver},
      {"org.gnome.ScreenSaver", Source::gnomeScreenSaver},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh buses for each case, so no name owned in an earlier one can answer here.
    PrivateBus systemBus;
    PrivateBus sessionBus;
    const bool logind = c.source == Source::logindBySessionId || c.source == Source::logindByProcess;
    auto serviceBus = logind ? systemBus.connect() : sessionBus.connect();
    std::optional<FakeLogind> fakeLogind;
    const FakeScreenSaver& screenSaver = c.source == Source::gnomeScreenSaver ? gnome : freedesktop;
    if (logind) {
      fakeLogind.emplace(serviceBus);
    } else {
      screenSaver.own(serviceBus);
    }
    // "c2" is the one id the fake's GetSession accepts. The by-process case gives no id, and the
    // fake's GetSessionByPID answers any number, 4242 here, with that same session.
    const DbusSessionLockWatch::Environment environment{
        c.source == Source::logindBySessionId ? QStringLiteral("c2") : QString(), 4242};
    auto watchSystemBus = systemBus.connect();
    auto watchSessionBus = sessionBus.connect();
    // The mark must listen on the very connection the watch hears its source through, since order
    // holds only within one connection.
    BusMark mark(logind ? watchSystemBus : watchSessionBus);
    DbusSessionLockWatch watch(watchSystemBus, watchSessionBus, environment);
    std::vector<bool> heard;
    const auto held = watch.onLockedChanged([&](bool locked) { heard.push_back(locked); });
    watch.start();
    awaitAvailability(watch);
    EXPECT_EQ(watch.available(), true);
    EXPECT_FALSE(watch.locked());

    const auto announce = [&](QDBusConnection from, const QVariant& value) {
      if (logind) {
        FakeLogind::announceLockedHint(from, value);
      } else {
        screenSaver.announce(from, value);
      }
    };
    // Another program on the same bus says the screen locked, and the source itself says it in a
    // form that is not a boolean: neither counts.
    auto stranger = logind ? systemBus.connect() : sessionBus.connect();
    announce(stranger, QVariant(true));
    // Without this the daemon could route the service's mark before the stranger's signal, and the
    // checks below would pass too early. The watch's connection now gets the stranger's true, the
    // string "true" and the mark, in that order.
    flush(stranger);
    announce(serviceBus, QVariant(QStringLiteral("true")));
    BusMark::send(serviceBus);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mark.marks == 1; }, 10000));
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(watch.locked());

    announce(serviceBus, QVariant(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.empty(); }, 10000));
    // A single entry also shows that neither of the two earlier announcements was counted late.
    EXPECT_EQ(heard, std::vector<bool>{true});
    EXPECT_TRUE(watch.locked());

    announce(serviceBus, QVariant(false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() == 2; }, 10000));
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    EXPECT_FALSE(watch.locked());
  }
}

TEST(DbusSessionLockWatch, ASessionLockedAtTheStartReadsAsLocked) {
  PrivateBus systemBus;
  PrivateBus sessionBus;
  // The fake stores this state without announcing it, so locked() can become true only by the
  // watch asking for LockedHint.
  FakeLogind logind(systemBus.connect(), true);
  DbusSessionLockWatch watch(systemBus.connect(), sessionBus.connect(), {QStringLiteral("c2"), 1});
  watch.start();
  awaitAvailability(watch);
  EXPECT_EQ(watch.available(), true);
  EXPECT_TRUE(watch.locked());
}

TEST(DbusSessionLockWatch, WithoutAnySourceIsUnavailableAndUnlocked) {
  struct Case {
    const char* name;
    bool logindWithoutOurSession;
    bool connected;
  };
  const Case cases[] = {
      {"buses without logind or a screensaver", false, true},
      {"logind that knows no such session", true, true},
      {"no buses", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrivateBus systemBus;
    PrivateBus sessionBus;
    std::optional<FakeLogind> logind;
    if (c.logindWithoutOurSession) logind.emplace(systemBus.connect());
    const auto connection = [&](PrivateBus& bus) {
      // No connection was ever opened under this name, so Qt hands back a disconnected one.
      return c.connected ? bus.connect() : QDBusConnection(QStringLiteral("no bus"));
    };
    DbusSessionLockWatch watch(connection(systemBus), connection(sessionBus), {QStringLiteral("c9"), 1});
    std::vector<bool> known;
    // Registered before start() so the answer cannot be missed; the comparison with {false} also
    // demands that it is told exactly once.
    const auto held = watch.onAvailabilityKnown([&](bool available) { known.push_back(available); });
    watch.start();
    awaitAvailability(watch);
    EXPECT_EQ(known, std::vector<bool>{false});
    EXPECT_FALSE(watch.locked());
    if (logind) {
      // The fake counts lookups by id and by process alike. One query means that after "c9" was
      // refused the watch did not fall back to the process id, which the fake would have answered
      // with session c2.
      EXPECT_EQ(logind->sessionQueries, 1);
    }
  }
}

TEST(DbusSessionLockWatch, AScreenSaverNameNoOneOwnsIsNotTakenOverByAnySender) {
  PrivateBus systemBus;
  PrivateBus sessionBus;
  auto watchSessionBus = sessionBus.connect();
  BusMark mark(watchSessionBus);
  DbusSessionLockWatch watch(systemBus.connect(), watchSessionBus, {QStringLiteral("c2"), 1});
  std::vector<bool> heard;
  const auto held = watch.onLockedChanged([&](bool locked) { heard.push_back(locked); });
  watch.start();
  awaitAvailability(watch);
  auto stranger = sessionBus.connect();
  freedesktop.announce(stranger, QVariant(true));
  gnome.announce(stranger, QVariant(true));
  // All three signals leave from one connection, so the mark comes last without a flush.
  BusMark::send(stranger);
  ASSERT_TRUE(QTest::qWaitFor([&] { return mark.marks == 1; }, 10000));
  EXPECT_TRUE(heard.empty());
  EXPECT_FALSE(watch.locked());
}

}  // namespace
}  // namespace kestrow::platform
