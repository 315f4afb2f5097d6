#include <gtest/gtest.h>

#include <QDBusConnection>

#include <chrono>

#include "platform/notifications/dbus_notification_server.h"
#include "platform/notifications/notification_error.h"
#include "support/await_task.h"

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
    auto task = call == 0 ? [&]() -> QCoro::Task<> { co_await server.notify({}); }()
                          : server.closeNotification(1);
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

}  // namespace
}  // namespace kestrow::platform
