#include "remote/timer_bus_object.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroDBusPendingCall>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/timer/presentation/remote/timer_remote.h"
#include "platform/instance/single_instance.h"
#include "remote/bus_address.h"
#include "remote/status_lines.h"
#include "support/await_task.h"
#include "support/frame_fixture.h"
#include "support/private_bus.h"

namespace kestrow {
namespace {

using namespace std::chrono_literals;

// The timer's PropertiesChanged as another program on the bus hears them, each with the moment it
// came (virtual time, which stands still while the bus carries it).
class ChangeListener : public QObject {
  Q_OBJECT

 public:
  struct Heard {
    QVariantMap changed;
    std::chrono::microseconds at;
  };
  explicit ChangeListener(const testing::FakeTime& time) : _time(time) {}
  std::vector<Heard> heard;

 public Q_SLOTS:
  void changed(const QString& interface, const QVariantMap& properties, const QStringList&) {
    if (interface == TimerBusObject::interfaceName) heard.push_back({properties, _time.elapsed()});
  }

 private:
  const testing::FakeTime& _time;
};

// Kestrow's timer object on a private bus, over the frame's state machines on virtual time, and a
// listener on another connection.
struct BusFixture {
  testing::PrivateBus bus;
  testing::FrameFixture frame;
  platform::SingleInstance instance{bus.connect(), bus::service};
  QDBusConnection peer = bus.connect();
  ChangeListener listener{*frame.time};

  // `before` runs on the frame's state machines before the timer is on the bus.
  explicit BusFixture(const std::function<void(testing::FrameFixture&)>& before = {}) {
    if (before) before(frame);
    if (testing::awaitTask(instance.claim()) != platform::SingleInstance::Role::primary) {
      throw std::runtime_error("the private bus gave the name to someone else");
    }
    new TimerBusObject(std::make_shared<TimerRemote>(frame.timer, frame.settings), instance, [this] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(frame.time->elapsed()).count();
    });
    if (!peer.connect(bus::service, instance.objectPath(),
                      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
                      &listener, SLOT(changed(QString, QVariantMap, QStringList)))) {
      throw std::runtime_error("cannot listen to PropertiesChanged");
    }
  }

  // A property as Get answers it. The answer comes after every signal sent before the call, so
  // those have been heard once it is back.
  QVariant get(const char* name) {
    auto call = QDBusMessage::createMethodCall(bus::service, instance.objectPath(),
                                               QStringLiteral("org.freedesktop.DBus.Properties"),
                                               QStringLiteral("Get"));
    call << TimerBusObject::interfaceName << QString::fromLatin1(name);
    const QDBusMessage reply = testing::awaitTask(ask(peer, call));
    return reply.arguments().value(0).value<QDBusVariant>().variant();
  }

  // Every property, as `kestrow status` reads them.
  QVariantMap getAll() {
    auto call = QDBusMessage::createMethodCall(bus::service, instance.objectPath(),
                                               QStringLiteral("org.freedesktop.DBus.Properties"),
                                               QStringLiteral("GetAll"));
    call << TimerBusObject::interfaceName;
    const QDBusMessage reply = testing::awaitTask(ask(peer, call));
    return propertiesOf(reply.arguments().value(0));
  }

  static QCoro::Task<QDBusMessage> ask(QDBusConnection peer, QDBusMessage call) {
    co_return co_await peer.asyncCall(call);
  }

  // The time left as a listener knows it from the signals alone: while running, one second off the
  // value last signalled for each second since, to the nearest second, down to one.
  std::int64_t counted() const {
    std::int64_t remaining = 0;
    std::chrono::microseconds at{0};
    QString status = QStringLiteral("initial");
    for (const auto& heard : listener.heard) {
      if (heard.changed.contains("status")) status = heard.changed.value("status").toString();
      EXPECT_TRUE(heard.changed.contains("remainingSeconds")) << "every signal carries the time left";
      remaining = heard.changed.value("remainingSeconds").toLongLong();
      at = heard.at;
    }
    if (status != QLatin1String("running")) return remaining;
    return std::max(remaining - (frame.time->elapsed() - at + 500ms) / 1s,
                    std::min<std::int64_t>(remaining, 1));
  }
};

// Through a whole session, with ticks as late as real timers fire them, a wall clock set forward
// and back, a tick that comes very late, a pause and a new phase: a listener counting down from
// the signals always agrees with what Get says, and ordinary ticks send nothing.
TEST(TimerBusObject, ListenersCountTheTimeLeftFromTheSignalsAlone) {
  BusFixture f;
  f.frame.time->setTimerLatency(1ms);
  const auto agree = [&f](const std::string& step) {
    EXPECT_EQ(f.counted(), f.get("remainingSeconds").toLongLong()) << step;
  };
  const auto signals = [&f] { return f.listener.heard.size(); };

  f.frame.timer->add(TimerStarted{30, AppSettings()});
  testing::FakeTime::settle();
  agree("started");
  ASSERT_EQ(signals(), 1u);
  EXPECT_EQ(f.listener.heard.back().changed.value("status").toString(), "running");

  // The first tick after a start may correct the count (it takes the time left to whole seconds
  // down); after that, a running minute sends nothing.
  f.frame.time->fireNext();
  agree("first tick");
  const auto settled = signals();
  for (int tick = 0; tick < 60; ++tick) {
    f.frame.time->fireNext();
    agree("tick " + std::to_string(tick));
  }
  EXPECT_EQ(signals(), settled) << "an ordinary tick is not signalled";

  // A wall clock set forward or back moves the end, which is signalled at the tick that finds it.
  // A tick that comes late may or may not depart from the count: it is to the nearest second.
  const struct {
    const char* step;
    std::chrono::microseconds clockJump;
    std::chrono::microseconds latency;
    bool departs;
  } departures[] = {{"wall clock set forward", 30s, 1ms, true},
                    {"wall clock set back", -10min, 1ms, true},
                    {"tick 700 ms late", 0s, 700ms, false},
                    {"tick 1.6 s late", 0s, 1600ms, false}};
  for (const auto& departure : departures) {
    const auto before = signals();
    f.frame.time->jumpClock(departure.clockJump);
    f.frame.time->setTimerLatency(departure.latency);
    f.frame.time->fireNext();
    agree(departure.step);
    if (departure.departs) {
      EXPECT_EQ(signals(), before + 1) << departure.step;
    }
    f.frame.time->setTimerLatency(1ms);
    for (int tick = 0; tick < 3; ++tick) {
      f.frame.time->fireNext();
      agree(std::string(departure.step) + ", then a tick");
    }
  }
  const auto forward = f.listener.heard.at(settled).changed.keys();
  EXPECT_EQ(forward, (QStringList{"remainingSeconds", "targetEndTime"}))
      << "a jump moves the end alone, and the time left is said with it";

  f.frame.timer->add(TimerPaused{});
  testing::FakeTime::settle();
  agree("paused");
  const auto paused = signals();
  f.frame.time->advance(10s);
  agree("paused for ten seconds");
  EXPECT_EQ(signals(), paused) << "nothing changes while paused";
  f.frame.timer->add(TimerResumed{});
  testing::FakeTime::settle();
  agree("resumed");

  // On through the phase changes to the end, the machine asleep until a few seconds before each
  // phase's end.
  std::string status;
  for (int step = 0; step < 200 && status != "completed"; ++step) {
    if (const auto left = f.get("remainingSeconds").toLongLong(); left > 5) {
      f.frame.time->suspend(std::chrono::seconds(left - 3));
    }
    f.frame.time->fireNext();
    status = f.get("status").toString().toStdString();
    agree("step " + std::to_string(step) + ", " + status);
  }
  EXPECT_EQ(status, "completed");
}

// A long break is said on the bus: `longBreak` is true while it runs (its phase still breakTime),
// it comes with the phase change's signal and goes with the next one, and `kestrow status` says
// it in both forms; a short break's JSON has no such member, as before there were long ones.
TEST(TimerBusObject, SaysWhenABreakIsLong) {
  BusFixture f;
  f.frame.timer->add(TimerStarted{70, AppSettings({.soundEnabled = false, .notificationsEnabled = false}),
                                  SessionShape{.longBreaks = {true, 2, 15}}});
  testing::FakeTime::settle();
  EXPECT_EQ(f.get("longBreak"), QVariant(false));

  f.frame.time->advance(25min);
  testing::FakeTime::settle();
  const QVariantMap shortBreak = f.getAll();
  EXPECT_EQ(render(shortBreak, false), "running break 2/4 05:00 left");
  EXPECT_EQ(render(shortBreak, true).find("longBreak"), std::string::npos) << render(shortBreak, true);

  const auto heardBefore = f.listener.heard.size();
  f.frame.time->advance(30min);
  testing::FakeTime::settle();
  const QVariantMap longBreak = f.getAll();
  EXPECT_EQ(longBreak.value("phase").toString(), "breakTime");
  EXPECT_EQ(render(longBreak, false), "running long break 4/4 15:00 left");
  EXPECT_NE(render(longBreak, true).find(R"({"status":"running","phase":"breakTime","longBreak":true,"phaseIndex":3,)"),
            std::string::npos)
      << render(longBreak, true);
  const auto saidLong = std::ranges::count_if(f.listener.heard.begin() + static_cast<std::ptrdiff_t>(heardBefore),
                                              f.listener.heard.end(), [](const ChangeListener::Heard& heard) {
                                                return heard.changed.value("longBreak") == QVariant(true);
                                              });
  EXPECT_EQ(saidLong, 1) << "signalled with the phase change";

  f.frame.time->advance(15min);
  testing::FakeTime::settle();
  EXPECT_EQ(f.get("status").toString(), "completed");
  EXPECT_EQ(f.get("longBreak"), QVariant(false));
  EXPECT_EQ(f.listener.heard.back().changed.value("longBreak"), QVariant(false));
  EXPECT_EQ(render(f.getAll(), false), "completed");
}

// A focus phase the timer paused for the person's absence says why and since when on the bus, in
// the signal of the pause and in `kestrow status` (the line and the JSON's "away"); once it is
// resumed, both are "" again and the JSON has no such member, as before there were any.
TEST(TimerBusObject, SaysWhyTheFocusPhaseIsPausedForAbsence) {
  BusFixture f;
  f.frame.timer->add(TimerStarted{60, AppSettings({.soundEnabled = false, .notificationsEnabled = false})});
  testing::FakeTime::settle();
  EXPECT_EQ(f.get("awayReason"), QVariant(QString()));
  EXPECT_EQ(f.get("awaySince"), QVariant(QString()));
  f.frame.time->advance(10min);
  const auto since = f.frame.time->now().add(-2min);
  f.frame.timer->add(TimerPersonAway{AwayReason::locked, since, f.frame.time->monotonic() - 2min});
  testing::FakeTime::settle();
  const QString iso = TimerBusObject::isoWithOffset(since);
  EXPECT_EQ(f.get("awayReason"), QVariant(QStringLiteral("locked")));
  EXPECT_EQ(f.get("awaySince"), QVariant(iso));
  EXPECT_EQ(f.listener.heard.back().changed.value("awayReason"), QVariant(QStringLiteral("locked")));
  EXPECT_EQ(f.listener.heard.back().changed.value("awaySince"), QVariant(iso));
  EXPECT_EQ(render(f.getAll(), false), "paused focus 1/4 17:00 left (away: locked)");
  const std::string json = render(f.getAll(), true);
  EXPECT_NE(json.find(R"(,"away":{"reason":"locked","since":")" + iso.toStdString() + R"("}})"), std::string::npos)
      << json;

  f.frame.time->advance(1min);
  f.frame.timer->add(TimerPersonBack{});
  testing::FakeTime::settle();
  EXPECT_EQ(render(f.getAll(), false), "paused focus 1/4 17:00 left (away: locked)") << "back, still paused";

  f.frame.timer->add(TimerResumed{});
  testing::FakeTime::settle();
  EXPECT_EQ(f.get("awayReason"), QVariant(QString()));
  EXPECT_EQ(f.get("awaySince"), QVariant(QString()));
  EXPECT_EQ(f.listener.heard.back().changed.value("awayReason"), QVariant(QString()));
  EXPECT_EQ(render(f.getAll(), false), "running focus 1/4 17:00 left");
  EXPECT_EQ(render(f.getAll(), true).find("away"), std::string::npos) << render(f.getAll(), true);

  // Paused so before the timer is on the bus, as a session taken up at start-up is: said as well.
  std::optional<platform::DateTime> earlier;
  BusFixture takenUp([&earlier](testing::FrameFixture& frame) {
    frame.timer->add(TimerStarted{60, AppSettings({.soundEnabled = false, .notificationsEnabled = false})});
    testing::FakeTime::settle();
    frame.time->advance(5min);
    earlier = frame.time->now().add(-1min);
    frame.timer->add(TimerPersonAway{AwayReason::asleep, *earlier, frame.time->monotonic() - 1min});
    testing::FakeTime::settle();
  });
  EXPECT_EQ(takenUp.get("awayReason"), QVariant(QStringLiteral("asleep")));
  EXPECT_EQ(takenUp.get("awaySince"), QVariant(TimerBusObject::isoWithOffset(*earlier)));
}

// Skip and extend as another program asks for them on the bus, and a phase that waits for the
// person as the bus and `kestrow status` say it: refused requests change nothing, and "waiting" is
// signalled when the wait begins and when it ends.
TEST(TimerBusObject, SkipExtendAndAWaitGoThroughTheBus) {
  BusFixture f;
  const auto activate = [&f](const QString& action, const QVariantList& parameter) {
    auto call = QDBusMessage::createMethodCall(bus::service, f.instance.objectPath(),
                                               QStringLiteral("org.freedesktop.Application"),
                                               QStringLiteral("ActivateAction"));
    call << action << QVariant(parameter) << QVariantMap();
    const QDBusMessage reply = testing::awaitTask(BusFixture::ask(f.peer, call));
    testing::FakeTime::settle();
    return reply.type() == QDBusMessage::ErrorMessage ? reply.errorName() : QString();
  };
  const auto all = [&f] {
    auto call = QDBusMessage::createMethodCall(bus::service, f.instance.objectPath(),
                                               QStringLiteral("org.freedesktop.DBus.Properties"),
                                               QStringLiteral("GetAll"));
    call << TimerBusObject::interfaceName;
    return propertiesOf(testing::awaitTask(BusFixture::ask(f.peer, call)).arguments().value(0));
  };
  const auto minutes = [](QVariant value) { return QVariantList{QVariant(QVariantMap{{"minutes", value}})}; };
  const QString invalid = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
  const QString notPossible = QStringLiteral("io.github.kestrow.Kestrow.Error.NotPossible");

  EXPECT_EQ(activate("skip", {}), notPossible) << "no session";
  EXPECT_EQ(activate("extend", {}), notPossible) << "no session";
  SessionShape myself;
  myself.startPhasesMyself = true;
  f.frame.timer->add(TimerStarted{60, AppSettings(), myself});
  testing::FakeTime::settle();
  EXPECT_EQ(activate("extend", minutes(0)), invalid);
  EXPECT_EQ(activate("extend", minutes(121)), invalid);
  EXPECT_EQ(activate("extend", minutes(QStringLiteral("5"))), invalid);
  EXPECT_EQ(activate("skip", {QVariant(1)}), invalid);
  EXPECT_EQ(f.get("phaseTotalSeconds").toLongLong(), 1500) << "nothing changed by a refusal";
  EXPECT_EQ(activate("extend", {}), QString());
  EXPECT_EQ(f.get("phaseTotalSeconds").toLongLong(), 1800) << "5 minutes without a parameter";
  EXPECT_EQ(activate("extend", minutes(qulonglong(2))), QString());
  EXPECT_EQ(f.get("remainingSeconds").toLongLong(), 1920);
  EXPECT_EQ(f.get("waiting").toBool(), false);
  EXPECT_EQ(render(all(), false), "running focus 1/4 32:00 left");
  EXPECT_EQ(render(all(), true).find("waiting"), std::string::npos) << "only while it waits";

  f.frame.time->advance(32min);
  EXPECT_EQ(f.get("waiting").toBool(), true);
  EXPECT_EQ(f.listener.heard.back().changed.value("waiting"), QVariant(true));
  EXPECT_EQ(render(all(), false), "waiting break 2/4 05:00");
  const std::string json = render(all(), true);
  EXPECT_NE(json.find(R"("status":"paused")"), std::string::npos) << json;
  EXPECT_NE(json.find(R"(,"waiting":true})"), std::string::npos) << json;

  EXPECT_EQ(activate("skip", {}), QString());
  EXPECT_EQ(f.get("waiting").toBool(), false);
  EXPECT_EQ(f.listener.heard.back().changed.value("waiting"), QVariant(false));
  EXPECT_EQ(render(all(), false), "running focus 3/4 25:00 left");

  f.frame.timer->add(TimerStopped{});
  testing::FakeTime::settle();
  f.frame.timer->add(TimerStarted{1, AppSettings()});
  f.frame.time->advance(2min);
  EXPECT_EQ(f.get("status").toString(), "completed");
  EXPECT_EQ(activate("skip", {}), notPossible) << "complete";
  EXPECT_EQ(activate("extend", minutes(5)), notPossible) << "complete";
}

}  // namespace
}  // namespace kestrow

#include "timer_bus_object_test.moc"
