#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace kestrow::platform {

// One Notify request of the freedesktop notification protocol, field by field.
struct ServerNotification {
  QString appName{};
  uint replacesId = 0;
  QString appIcon{};
  QString summary{};
  QString body{};
  QStringList actions{};  // flat: key, label, key, label, ...
  QVariantMap hints{};
  int expireTimeout = -1;  // the server's default

  bool operator==(const ServerNotification&) const = default;
};

// Why the server closed a notification (NotificationClosed's reason).
enum class ServerCloseReason : uint { expired = 1, dismissed = 2, closedByCall = 3, undefined = 4 };

// The org.freedesktop.Notifications server, reduced to what the facility uses. Kept apart from
// the facility so that the mapping to the protocol can be checked without a bus.
class NotificationServer {
 public:
  struct Listener {
    std::function<void(uint serverId, const QString& actionKey)> actionInvoked;
    std::function<void(uint serverId, uint reason)> notificationClosed;
    // The server's activation token for the action it is about to report (sent just before
    // ActionInvoked), for the window the action brings forward.
    std::function<void(uint serverId, const QString& token)> activationToken;
  };

  virtual ~NotificationServer() = default;

  // Starts delivering the server's signals; false when they cannot be received (no bus).
  virtual bool listen(Listener listener) = 0;
  // Posts; completes with the server's id for the notification, throws NotificationError.
  virtual QCoro::Task<uint> notify(ServerNotification notification) = 0;
  // Takes a notification off the screen; throws NotificationError.
  virtual QCoro::Task<> closeNotification(uint serverId) = 0;
  // What the server can show (GetCapabilities: "actions", "body", ...); throws NotificationError.
  virtual QCoro::Task<QStringList> capabilities() = 0;
};

}  // namespace kestrow::platform
