#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>

#include <chrono>

#include "platform/notifications/dbus_notification_server.h"
#include "platform/notifications/notification_error.h"
#include "platform/notifications/notification_image.h"
#include "support/await_task.h"
#include "support/private_bus.h"

namespace kestrow::platform {
namespace {

using namespace std::chrono_literals;

// A desktop without a session bus: nothing to listen to, and every call fails at once with a
// reason a user can act on, instead of waiting for a reply that cannot come.
TEST(DBusNotificationServer, WithoutABusCallsFailAtOnceWithAClearReason) {
  auto connection = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/kestrow-bus"),
                                                  QStringLiteral("kestrow-no-bus"));
  ASSERT_FALSE(connection.isConnected());
  DBusNotificationServer server(connection);
  EXPECT_FALSE(server.listen({}));

  for (int call = 0; call < 2; ++call) {
    SCOPED_TRACE(call == 0 ? "Notify" : "CloseNotification");
    // The lambda drops the id that notify returns, so that both branches of the conditional have
    // the type Task<>.
    auto task = call == 0 ? [&]() -> QCoro::Task<> { co_await server.notify({}); }()
                          : server.closeNotification(1);
    // Checked before anything is awaited: a call still waiting for a reply would not be ready
    // here.
    EXPECT_TRUE(task.isReady());
    try {
      testing::awaitTask(std::move(task), 1s);
      ADD_FAILURE() << "the call succeeded";
    } catch (const NotificationError& error) {
      EXPECT_NE(std::string(error.what()).find("no session bus"), std::string::npos) << error.what();
    }
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("kestrow-no-bus"));
}

// A notification server that keeps the Notify call it was sent, as it came off the bus.
class RecordingServer final : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  QDBusMessage received;

 public Q_SLOTS:
  // Qt derives the D-Bus signature from these parameter types. The parameters stay unnamed because
  // the test reads the stored message instead.
  Q_SCRIPTABLE uint Notify(const QString&, uint, const QString&, const QString&, const QString&, const QStringList&,
                           const QVariantMap&, int) {
    // QDBusContext gives the message only while a slot called over D-Bus runs, so it is copied
    // here.
    received = message();
    return 5;
  }
};

// The icon's pixels travel as the protocol's image-data structure, (iiibiiay), field for field.
TEST(DBusNotificationServer, SendsTheIconsPixelsAsTheImageDataStructure) {
  testing::PrivateBus bus;
  auto serverSide = bus.connect();
  RecordingServer recorder;
  ASSERT_TRUE(serverSide.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &recorder,
                                        QDBusConnection::ExportScriptableSlots));
  ASSERT_TRUE(serverSide.registerService(QStringLiteral("org.freedesktop.Notifications")));
  DBusNotificationServer server(bus.connect());

  // One row of 2 pixels × 4 channels × 1 byte gives the rowstride of 8. The explicit length of 8
  // keeps the second pixel, since QByteArray would otherwise stop at its first zero byte.
  const NotificationImage pixels{.width = 2,
                                 .height = 1,
                                 .rowstride = 8,
                                 .hasAlpha = true,
                                 .bitsPerSample = 8,
                                 .channels = 4,
                                 .data = QByteArray("\x53\xb5\xea\xff\x00\x00\x00\x00", 8)};
  ServerNotification notification;
  notification.appName = QStringLiteral("Kestrow");
  notification.summary = QStringLiteral("Break time");
  notification.hints.insert(QStringLiteral("image-data"), QVariant::fromValue(pixels));
  EXPECT_EQ(testing::awaitTask(server.notify(notification), 10s), 5u);

  ASSERT_EQ(recorder.received.signature(), QStringLiteral("susssasa{sv}i"));
  // Counting from 0 in susssasa{sv}i, argument 6 is a{sv}, the hints.
  const auto hints = qdbus_cast<QVariantMap>(recorder.received.arguments().at(6).value<QDBusArgument>());
  const auto imageData = hints.value(QStringLiteral("image-data")).value<QDBusArgument>();
  // The signature is read before the cast, because extracting the structure moves the argument
  // past it.
  EXPECT_EQ(imageData.currentSignature(), QStringLiteral("(iiibiiay)"));
  EXPECT_EQ(qdbus_cast<NotificationImage>(imageData), pixels);
}

}  // namespace
}  // namespace kestrow::platform

#include "dbus_notification_server_test.moc"
