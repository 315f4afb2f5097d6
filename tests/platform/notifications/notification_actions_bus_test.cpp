#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/notifications/dbus_notification_server.h"
#include "platform/notifications/freedesktop_notification_facility.h"
#include "support/await_task.h"
#include "support/private_bus.h"

namespace kestrow::platform {
namespace {

using namespace std::chrono_literals;

const QString serverPath = QStringLiteral("/org/freedesktop/Notifications");
const QString serverInterface = QStringLiteral("org.freedesktop.Notifications");

// A notification server with the capabilities it is given, keeping the actions of every Notify.
class ScriptedServer final : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  QStringList capabilityList;
  std::vector<QStringList> actionsSent;
  uint nextId = 40;

 public Q_SLOTS:
  Q_SCRIPTABLE QStringList GetCapabilities() { return capabilityList; }
  Q_SCRIPTABLE uint Notify(const QString&, uint, const QString&, const QString&, const QString&,
                           const QStringList& actions, const QVariantMap&, int) {
    actionsSent.push_back(actions);
    return nextId++;
  }
  Q_SCRIPTABLE void CloseNotification(uint) {}
};

// A call to the bus itself, answered once the bus has handled everything `connection` sent before.
void roundTrip(QDBusConnection& connection) {
  const auto reply = connection.call(QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
      QStringLiteral("GetId")));
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
}

class NotificationActionsOnABus : public ::testing::Test {
 protected:
  void SetUp() override {
    serverSide = bus.connect();
    ASSERT_TRUE(serverSide.registerObject(serverPath, &server, QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(serverSide.registerService(QStringLiteral("org.freedesktop.Notifications")));
    clientSide = bus.connect();
    facility = std::make_unique<FreedesktopNotificationFacility>(std::make_unique<DBusNotificationServer>(clientSide));
    ASSERT_EQ(testing::awaitTask(facility->initialize({}, [this](const NotificationResponse& r) { responses.push_back(r); })),
              std::optional<bool>(true));
  }

  // ActionInvoked as `from` sends it, delivered to the facility before this returns: the bus has
  // passed the signal on before it answers `from`, and the facility's side reads it before the
  // answer to its own round trip.
  void invoke(QDBusConnection& from, uint serverId, const QString& key) {
    auto signal = QDBusMessage::createSignal(serverPath, serverInterface, QStringLiteral("ActionInvoked"));
    signal << serverId << key;
    ASSERT_TRUE(from.send(signal));
    roundTrip(from);
    roundTrip(clientSide);
    QCoreApplication::processEvents();
  }

  uint post(int id) {
    const std::vector<NotificationAction> actions{{.identifier = "skip", .title = "Skip focus", .options = {}}};
    testing::awaitTask(facility->show(id, "Focus started", "Your Focus phase is now active.", "", {.actions = actions}), 10s);
    return server.nextId - 1;
  }

  testing::PrivateBus bus;
  QDBusConnection serverSide{QString()};
  QDBusConnection clientSide{QString()};
  ScriptedServer server;
  std::unique_ptr<FreedesktopNotificationFacility> facility;
  std::vector<NotificationResponse> responses;
};

// Over the bus: a server with buttons gets them, and pressing one answers that notification alone;
// the same signal from a process that does not own the server's name, for another notification or
// with a key never offered, answers nothing.
TEST_F(NotificationActionsOnABus, AButtonPressedOnTheServerAnswersItsNotificationAlone) {
  server.capabilityList = {QStringLiteral("body"), QStringLiteral("actions")};
  const uint first = post(0);
  const uint other = post(3);
  ASSERT_EQ(server.actionsSent.size(), 2u);
  EXPECT_EQ(server.actionsSent[0], (QStringList{"default", "Open", "skip", "Skip focus"}));

  auto stranger = bus.connect();
  invoke(stranger, first, QStringLiteral("skip"));
  invoke(serverSide, first, QStringLiteral("extend"));
  invoke(serverSide, first + 100, QStringLiteral("skip"));
  EXPECT_TRUE(responses.empty());

  invoke(serverSide, other, QStringLiteral("skip"));
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_EQ(responses[0].id, 3);
  EXPECT_EQ(responses[0].actionIdentifier, "skip");
  invoke(serverSide, other, QStringLiteral("skip"));
  EXPECT_EQ(responses.size(), 1u) << "answered once";
}

// A server that shows no buttons gets the notification as ever, and a press it reports anyway
// answers nothing.
TEST_F(NotificationActionsOnABus, AServerWithoutButtonsGetsNone) {
  server.capabilityList = {QStringLiteral("body"), QStringLiteral("persistence")};
  const uint id = post(0);
  ASSERT_EQ(server.actionsSent.size(), 1u);
  EXPECT_EQ(server.actionsSent[0], (QStringList{"default", "Open"}));
  invoke(serverSide, id, QStringLiteral("skip"));
  EXPECT_TRUE(responses.empty());
}

}  // namespace
}  // namespace kestrow::platform

#include "notification_actions_bus_test.moc"
