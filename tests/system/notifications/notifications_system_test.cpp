#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <memory>
#include <string>

#include "core/services/notification_service.h"
#include "platform/notifications/dbus_notification_server.h"
#include "platform/notifications/freedesktop_notification_facility.h"
#include "platform/notifications/notification_error.h"
#include "platform/time/timers.h"
#include "support/await_task.h"
#include "system/notifications/server_signal_recorder.h"

// The notification service on the real freedesktop back-end, against dunst on a private session
// bus (started by the test command, named in KESTROW_TEST_DBUS_ADDRESS), driven through dunstctl
// as a user would.
namespace kestrow {
namespace {

using testing::awaitTask;

QString busAddress(const char* variable) {
  const QString address = qEnvironmentVariable(variable);
  if (address.isEmpty()) {
    ADD_FAILURE() << variable << " is not set: run the system tests through ./test.sh";
  }
  return address;
}

// Runs dunstctl against the test bus and returns what it printed.
QString dunstctl(const QStringList& arguments) {
  QProcess process;
  auto environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress("KESTROW_TEST_DBUS_ADDRESS"));
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral("dunstctl"), arguments);
  const bool finished = process.waitForFinished(10000);
  EXPECT_TRUE(finished && process.exitCode() == 0)
      << "dunstctl " << arguments.join(' ').toStdString() << ": " << process.readAllStandardError().toStdString();
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

int count(const char* which) { return dunstctl({QStringLiteral("count"), QString::fromLatin1(which)}).toInt(); }

// A field ("summary", "icon_path", ...) of the most recent notification in dunst's history.
QString latestInHistory(const char* field = "summary") {
  const auto history = QJsonDocument::fromJson(dunstctl({QStringLiteral("history")}).toUtf8());
  const auto entries = history.object().value("data").toArray().at(0).toArray();
  if (entries.isEmpty()) return {};
  return entries.at(0).toObject().value(QString::fromLatin1(field)).toObject().value("data").toString();
}

// These tests are about what dunst does with each post, so each post is waited for until dunst
// has it, however busy the machine is.
constexpr std::chrono::milliseconds posted{10'000};

class NotificationsOnDunst : public ::testing::Test {
 protected:
  void SetUp() override {
    dunstctl({QStringLiteral("close-all")});
    ASSERT_TRUE(QTest::qWaitFor([] { return count("displayed") == 0; }, 5000));
    connection = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(busAddress("KESTROW_TEST_DBUS_ADDRESS"), QStringLiteral("kestrow-test")));
    ASSERT_TRUE(connection->isConnected());
    recorder = std::make_unique<ServerSignalRecorder>(*connection);
    facility = std::make_shared<platform::FreedesktopNotificationFacility>(
        std::make_unique<platform::DBusNotificationServer>(*connection), QStringLiteral(KESTROW_APP_ID));
    service = std::make_unique<NotificationService>(facility, std::make_shared<platform::QtTimers>(),
                                                    NotificationService::RingingLeft(), posted);
    awaitTask(service->initialize());
  }

  void TearDown() override {
    service.reset();
    facility.reset();
    recorder.reset();
    connection.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("kestrow-test"));
  }

  void post(const QString& title) {
    awaitTask(service->showPhaseNotification(title.toStdString(), "Focus for 25 minutes.", true, [this] { ++runs; }));
  }

  // Waits until dunst has told every listener that the notification is gone, then lets anything
  // still queued run, so that a late second callback would be seen.
  void waitUntilClosed(uint reason) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->closedWith(reason) > 0; }, 5000))
        << "dunst reported no close with reason " << reason;
    QCoreApplication::processEvents();
    QTest::qWait(0);
  }

  std::unique_ptr<QDBusConnection> connection;
  std::unique_ptr<ServerSignalRecorder> recorder;
  std::shared_ptr<platform::FreedesktopNotificationFacility> facility;
  std::unique_ptr<NotificationService> service;
  int runs = 0;
};

// dunst finds the icon named by the application id among the icons it knows (the test command
// gives it Kestrow's) and shows it beside the notification.
TEST_F(NotificationsOnDunst, ShowsKestrowsIcon) {
  post("Break time");
  dunstctl({QStringLiteral("close")});
  ASSERT_TRUE(QTest::qWaitFor([] { return count("displayed") == 0; }, 5000));
  EXPECT_TRUE(latestInHistory("icon_path").endsWith(QStringLiteral("/" KESTROW_APP_ID ".png")))
      << latestInHistory("icon_path").toStdString();
}

// How many pixels of `colour` the test display shows.
int pixelsOnScreen(QRgb colour) {
  QProcess import;
  import.start(QStringLiteral("import"), {QStringLiteral("-display"), qEnvironmentVariable("KESTROW_TEST_DISPLAY"),
                                          QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
  if (!import.waitForFinished(10000)) return 0;
  const QImage shot = QImage::fromData(import.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
  int found = 0;
  for (int y = 0; y < shot.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
    for (int x = 0; x < shot.width(); ++x) found += (line[x] & 0xffffff) == (colour & 0xffffff) ? 1 : 0;
  }
  return found;
}

// A Kestrow run from its build, whose icon no theme holds, sends the icon's pixels: dunst shows
// them beside the notification (here a magenta square nothing else on the screen has).
TEST(NotificationsOnDunstWithPixels, DunstShowsTheIconsPixels) {
  constexpr QRgb magenta = 0xffff00ff;
  dunstctl({QStringLiteral("close-all")});
  ASSERT_TRUE(QTest::qWaitFor([] { return count("displayed") == 0; }, 5000));
  ASSERT_EQ(pixelsOnScreen(magenta), 0);
  auto connection = QDBusConnection::connectToBus(busAddress("KESTROW_TEST_DBUS_ADDRESS"), QStringLiteral("kestrow-pixels"));
  ASSERT_TRUE(connection.isConnected());
  {
    QByteArray square;
    for (int pixel = 0; pixel < 16 * 16; ++pixel) square.append("\xff\x00\xff\xff", 4);
    const platform::NotificationImage pixels{.width = 16, .height = 16, .rowstride = 64, .data = square};
    auto facility = std::make_shared<platform::FreedesktopNotificationFacility>(
        std::make_unique<platform::DBusNotificationServer>(connection), QStringLiteral(KESTROW_APP_ID),
        [pixels] { return pixels; });
    NotificationService service(facility, std::make_shared<platform::QtTimers>(), NotificationService::RingingLeft(), posted);
    awaitTask(service.initialize());
    awaitTask(service.showPhaseNotification("Break time", "Take five.", true));
    EXPECT_TRUE(QTest::qWaitFor([&] { return pixelsOnScreen(magenta) >= 16 * 16; }, 10000))
        << "dunst shows " << pixelsOnScreen(magenta) << " pixels of the icon";
    dunstctl({QStringLiteral("close-all")});
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("kestrow-pixels"));
}

TEST_F(NotificationsOnDunst, EachNotificationReplacesThePrevious) {
  const int historyBefore = count("history");
  post("Break time");
  post("Focus time");
  EXPECT_EQ(count("displayed"), 1);

  // Closing the one on screen puts only the second into the history: the first never stood alone.
  dunstctl({QStringLiteral("close")});
  ASSERT_TRUE(QTest::qWaitFor([] { return count("displayed") == 0; }, 5000));
  EXPECT_EQ(count("history"), historyBefore + 1);
  EXPECT_EQ(latestInHistory(), "Focus time");
}

TEST_F(NotificationsOnDunst, ClickRunsTheCallbackOnceAndClosesTheNotification) {
  post("Focus time");
  dunstctl({QStringLiteral("action"), QStringLiteral("0")});
  ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 5000));
  EXPECT_EQ(recorder->actions, QStringList{"default"});
  waitUntilClosed(3);  // closed by our call
  EXPECT_EQ(count("displayed"), 0);
  EXPECT_EQ(runs, 1);
}

TEST_F(NotificationsOnDunst, StopAlarmPressedInDunstsMenuRunsTheCallbackOnce) {
  post("Focus time");
  dunstctl({QStringLiteral("context")});
  ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 5000));
  EXPECT_EQ(recorder->actions, QStringList{"stop_alarm_action"});
  waitUntilClosed(3);
  EXPECT_EQ(runs, 1);
}

TEST_F(NotificationsOnDunst, TheUsersDismissalRunsTheCallbackOnce) {
  post("Focus time");
  dunstctl({QStringLiteral("close")});
  waitUntilClosed(2);
  EXPECT_EQ(runs, 1);
}

TEST_F(NotificationsOnDunst, ExpiryRunsNothing) {
  post("This one expires");  // dunst's test config lets it expire after a second
  waitUntilClosed(1);
  EXPECT_EQ(runs, 0);
}

TEST(NotificationsWithoutServer, InitialisingSucceedsAndPostingFailsWithAClearError) {
  auto connection = QDBusConnection::connectToBus(busAddress("KESTROW_TEST_EMPTY_DBUS_ADDRESS"),
                                                  QStringLiteral("kestrow-empty"));
  ASSERT_TRUE(connection.isConnected());
  {
    NotificationService service(
        std::make_shared<platform::FreedesktopNotificationFacility>(
            std::make_unique<platform::DBusNotificationServer>(connection)),
        std::make_shared<platform::QtTimers>(), NotificationService::RingingLeft(), posted);
    awaitTask(service.initialize());
    try {
      awaitTask(service.showPhaseNotification("Focus time", "body", true));
      ADD_FAILURE() << "posting succeeded without a notification server";
    } catch (const platform::NotificationError& error) {
      EXPECT_NE(std::string(error.what()).find("no notification server"), std::string::npos) << error.what();
    }
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("kestrow-empty"));
}

}  // namespace
}  // namespace kestrow

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
