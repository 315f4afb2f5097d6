#pragma once

#include <QDBusConnection>
#include <QObject>

#include <chrono>

#include "platform/notifications/notification_server.h"

namespace kestrow::platform {

// The notification server on a D-Bus connection (the session bus unless told otherwise). Every
// call is bounded by `callTimeout`; a missing bus or server fails the call at once.
class DBusNotificationServer final : public QObject, public NotificationServer {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds defaultCallTimeout{3000};

  explicit DBusNotificationServer(QDBusConnection connection = QDBusConnection::sessionBus(),
                                  std::chrono::milliseconds callTimeout = defaultCallTimeout);

  bool listen(Listener listener) override;
  QCoro::Task<uint> notify(ServerNotification notification) override;
  QCoro::Task<> closeNotification(uint serverId) override;
  QCoro::Task<QStringList> capabilities() override;

 private Q_SLOTS:
  void _onActionInvoked(uint serverId, const QString& actionKey);
  void _onNotificationClosed(uint serverId, uint reason);
  void _onActivationToken(uint serverId, const QString& token);

 private:
  QCoro::Task<QDBusMessage> _call(QString method, QVariantList arguments);

  QDBusConnection _connection;
  std::chrono::milliseconds _callTimeout;
  Listener _listener;
  bool _listening = false;
};

}  // namespace kestrow::platform
