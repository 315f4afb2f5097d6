#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/services/audio_service.h"
#include "core/services/notification_service.h"
#include "features/timer/presentation/bloc/timer_bloc.h"
#include "platform/audio/pulse_audio_player.h"
#include "platform/notifications/dbus_notification_server.h"
#include "platform/notifications/freedesktop_notification_facility.h"
#include "platform/time/timers.h"
#include "support/await_task.h"
#include "support/fake_notification_facility.h"
#include "support/fake_time.h"
#include "system/audio/sink_recorder.h"

// A whole session on the real desktop components: the notifications go to dunst on the test's
// private session bus, the bell plays into the PulseAudio null sink, and only the session's own
// clock is virtual, so a two-minute session takes seconds.
namespace kestrow {
namespace {

using namespace std::chrono_literals;

QString testBus() {
  const QString address = qEnvironmentVariable("KESTROW_TEST_DBUS_ADDRESS");
  if (address.isEmpty()) ADD_FAILURE() << "KESTROW_TEST_DBUS_ADDRESS is not set: run the system tests through ./test.sh";
  return address;
}

QString dunstctl(const QStringList& arguments) {
  QProcess process;
  auto environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), testBus());
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral("dunstctl"), arguments);
  EXPECT_TRUE(process.waitForFinished(10000) && process.exitCode() == 0)
      << "dunstctl " << arguments.join(' ').toStdString();
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString latestInHistory() {
  const auto history = QJsonDocument::fromJson(dunstctl({QStringLiteral("history")}).toUtf8());
  const auto entries = history.object().value("data").toArray().at(0).toArray();
  return entries.isEmpty() ? QString() : entries.at(0).toObject().value("summary").toObject().value("data").toString();
}

int displayedOnDunst() { return dunstctl({QStringLiteral("count"), QStringLiteral("displayed")}).toInt(); }

// The titles the session posted, in order.
std::vector<std::string> titles(const testing::FakeNotificationFacility& facility) {
  std::vector<std::string> result;
  for (const auto& shown : facility.shown()) result.push_back(shown.title);
  return result;
}

// A session timer wired as the program wires it, on dunst and the test's sound server, with a
// virtual clock. Each test starts with no notification on screen.
class TimerSessionOnTheDesktop : public ::testing::Test {
 protected:
  TimerSessionOnTheDesktop() {
    dunstctl({QStringLiteral("close-all")});
    time->setTimerLatency(1ms);
  }

  void SetUp() override {
    ASSERT_TRUE(connection.isConnected());
    testing::awaitTask(notifications->initialize());
  }

  QDBusConnection connection = QDBusConnection::connectToBus(
      testBus(), QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  std::shared_ptr<testing::FakeNotificationFacility> facility = std::make_shared<testing::FakeNotificationFacility>(
      std::make_shared<platform::FreedesktopNotificationFacility>(
          std::make_unique<platform::DBusNotificationServer>(connection)));
  std::shared_ptr<AudioService> audio = std::make_shared<AudioService>(
      std::make_shared<platform::PulseAudioPlayer>(platform::PulseAudioPlayer::Identity{"Kestrow", "io.example.Kestrow"}),
      std::make_shared<platform::QtTimers>());
  std::shared_ptr<NotificationService> notifications =
      std::make_shared<NotificationService>(facility, std::make_shared<platform::QtTimers>(),
                                            [audio = audio] { return audio->ringingLeft(); },
                                            // Each post waited for until dunst has it, however busy the machine is.
                                            std::chrono::seconds(10));
  std::shared_ptr<testing::FakeTime> time = std::make_shared<testing::FakeTime>();
  TimerBloc bloc{std::make_shared<CalculateChunksUseCase>(), std::make_shared<ManageTimerUseCase>(), notifications,
                 audio, time, time};
};

TEST_F(TimerSessionOnTheDesktop, NotificationsInOrderAndStopAlarmSilencesTheBell) {
  testing::SinkRecorder sink;
  bloc.add(TimerStarted{2, AppSettings({.focusDurationMinutes = 1, .breakDurationMinutes = 1})});
  testing::FakeTime::settle();
  ASSERT_EQ(bloc.state().phases.size(), 2);

  // The focus minute runs out: the bell rings and the break is announced, then started.
  time->advance(60s + 1ms);
  ASSERT_TRUE(QTest::qWaitFor([&] { return facility->shown().size() == 2; }, 10000));
  EXPECT_EQ(bloc.state().currentPhaseIndex, 1);
  EXPECT_GT(sink.record(500ms).rms, 0.01) << "the bell rings";

  // "Stop alarm" on the notification on screen silences it.
  dunstctl({QStringLiteral("context")});
  testing::runEventLoop(400ms);
  EXPECT_LT(sink.record(500ms).rms, 0.001) << "the bell was silenced";

  // The break runs out: the session completes with its own notification.
  time->advance(60s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return facility->shown().size() == 3; }, 10000));
  EXPECT_EQ(bloc.state().status, TimerStatus::completed);
  EXPECT_EQ(titles(*facility), (std::vector<std::string>{"Break time", "Break started", "Focus session complete"}));
  // dunst would take it down after its own 10 s; it stays up while its bell can ring, then goes.
  testing::runEventLoop(11s);
  EXPECT_EQ(displayedOnDunst(), 1) << "the notification outlasts dunst's own timeout while the bell rings";
  EXPECT_TRUE(audio->isRinging());
  // dunst and the bell each keep their own clock, so they end close together, not on one tick.
  QElapsedTimer clock;
  clock.start();
  qint64 bellStopped = -1;
  const auto watch = audio->watchRinging([&](bool ringing) {
    if (!ringing) bellStopped = clock.elapsed();
  });
  EXPECT_TRUE(QTest::qWaitFor([] { return displayedOnDunst() == 0; }, 6000)) << "the notification goes";
  const qint64 notificationWent = clock.elapsed();
  EXPECT_TRUE(QTest::qWaitFor([&] { return bellStopped >= 0; }, 3000));
  EXPECT_LT(std::abs(notificationWent - bellStopped), 1000) << "the notification went with the bell";
  EXPECT_TRUE(QTest::qWaitFor([] { return latestInHistory() == QStringLiteral("Focus session complete"); }, 5000))
      << "the server showed the completion last";
  testing::awaitTask(audio->stopSound());
}

// The sound server hangs (SIGSTOP) while the bell rings: the session goes on as if nothing
// happened, each notification is posted once, and once the server is back the bell rings again.
TEST_F(TimerSessionOnTheDesktop, AHungSoundServerHoldsNothingUp) {
  const pid_t server = qEnvironmentVariableIntValue("KESTROW_TEST_PULSE_PID");
  ASSERT_GT(server, 0) << "KESTROW_TEST_PULSE_PID is not set: run the system tests through ./test.sh";

  // An idle null sink plays in blocks of up to 2 s, so a bell may take that long to start here.
  testing::awaitTask(audio->playTransitionSound(true));
  ASSERT_TRUE(QTest::qWaitFor([&] { return audio->isRinging(); }, 10000));
  ASSERT_EQ(kill(server, SIGSTOP), 0);
  const std::unique_ptr<const pid_t, void (*)(const pid_t*)> resume(&server, [](const pid_t* pid) { kill(*pid, SIGCONT); });

  bloc.add(TimerStarted{3, AppSettings({.focusDurationMinutes = 1, .breakDurationMinutes = 1})});
  testing::FakeTime::settle();
  // Each phase change is made and announced within a second of real time, not 30 s or more.
  for (const std::size_t posted : {2u, 4u, 5u}) {
    time->advance(60s + 1ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return facility->shown().size() >= posted; }, 1000))
        << "a phase change waited on the hung server";
  }
  testing::runEventLoop(500ms);
  EXPECT_EQ(bloc.state().status, TimerStatus::completed);
  EXPECT_EQ(titles(*facility), (std::vector<std::string>{"Break time", "Break started", "Focus time", "Focus started",
                                                         "Focus session complete"}))
      << "each notification once";

  kill(server, SIGCONT);
  testing::awaitTask(audio->playTransitionSound(true));
  EXPECT_TRUE(QTest::qWaitFor([&] { return audio->isRinging(); }, 10000)) << "the bell rings again";
  testing::awaitTask(audio->stopSound());
  dunstctl({QStringLiteral("close-all")});
}

}  // namespace
}  // namespace kestrow
