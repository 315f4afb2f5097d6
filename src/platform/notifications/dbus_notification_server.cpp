/*
 * Carries requests to the desktop's notification server over D-Bus and brings its signals back to
 * one listener. The request coroutines pack their arguments and await `_call`, which turns a lost
 * bus or an error reply into a NotificationError; those that use the answer then check its shape.
 * The other way round, `listen` stores the callbacks and connects the private slots, which forward
 * a signal if its callback is set, whichever application's notification it concerns.
 */
#include "platform/notifications/dbus_notification_server.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>

#include "platform/notifications/notification_error.h"
#include "platform/notifications/notification_image.h"

namespace kestrow::platform {
namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

// Says in the user's terms what went wrong, keeping D-Bus's own words for whoever digs deeper.
std::string describe(const QString& method, const QDBusError& error) {
  QString reason;
  switch (error.type()) {
    case QDBusError::ServiceUnknown:
      reason = QStringLiteral("no notification server is running on the session bus");
      break;
    case QDBusError::NoReply:
    case QDBusError::Timeout:
      reason = QStringLiteral("the notification server did not answer in time");
      break;
    case QDBusError::Disconnected:
      reason = QStringLiteral("the session bus connection is gone");
      break;
    default:
      // The bus starts a server on demand when one is installed; that start can fail too.
      reason = error.name().startsWith(QStringLiteral("org.freedesktop.DBus.Error.Spawn"))
                   ? QStringLiteral("the notification server could not be started")
                   : QStringLiteral("the notification server refused the request");
      break;
  }
  // All four values go in through one `arg` call, so a "%1" inside the server's own message stays
  // as it is instead of being filled in by a later replacement.
  return QStringLiteral("%1 failed: %2 (%3: %4)")
      .arg(method, reason, error.name(), error.message())
      .toStdString();
}

}  // namespace

DBusNotificationServer::DBusNotificationServer(QDBusConnection connection,
                                               std::chrono::milliseconds callTimeout)
    : _connection(std::move(connection)), _callTimeout(callTimeout) {
  // The program's icon may go as pixels, a structure Qt D-Bus must know before it sends one.
  registerNotificationImageType();
}

bool DBusNotificationServer::listen(Listener listener) {
  // The callbacks are replaced even when the signals are already connected: a later call swaps
  // them without subscribing twice, and an empty listener silences the slots while the
  // subscriptions stay.
  _listener = std::move(listener);
  if (_listening || !_connection.isConnected()) return _listening;
  // Naming the service makes the bus deliver only the server's signals, whichever process owns
  // the name now or later.
  const bool actions = _connection.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                                           SLOT(_onActionInvoked(uint, QString)));
  // SLOT signatures are matched as text at run time, so renaming a slot or changing its parameters
  // still compiles but makes `connect` return false.
  const bool closed = _connection.connect(service, path, interface, QStringLiteral("NotificationClosed"),
                                          this, SLOT(_onNotificationClosed(uint, uint)));
  // Servers before version 1.2 of the protocol have no activation tokens; their actions still work.
  _connection.connect(service, path, interface, QStringLiteral("ActivationToken"), this,
                      SLOT(_onActivationToken(uint, QString)));
  _listening = actions && closed;
  return _listening;
}

QCoro::Task<uint> DBusNotificationServer::notify(ServerNotification notification) {
  QVariantList arguments;
  // Qt D-Bus derives the message signature from the type held in each variant, so both the order
  // and the types here must match what Notify expects.
  arguments << notification.appName << notification.replacesId << notification.appIcon << notification.summary
            << notification.body << notification.actions << notification.hints << notification.expireTimeout;
  const auto reply = co_await _call(QString::fromLatin1("Notify"), std::move(arguments));
  const auto answer = reply.arguments();
  if (answer.size() != 1 || !answer.first().canConvert<uint>()) {
    throw NotificationError("Notify failed: the notification server answered with no id");
  }
  co_return answer.first().toUInt();
}

QCoro::Task<> DBusNotificationServer::closeNotification(uint serverId) {
  QVariantList arguments;
  arguments << serverId;
  co_await _call(QString::fromLatin1("CloseNotification"), std::move(arguments));
}

QCoro::Task<QStringList> DBusNotificationServer::capabilities() {
  const auto reply = co_await _call(QString::fromLatin1("GetCapabilities"), {});
  const auto answer = reply.arguments();
  // The exact type is compared because a variant holding a single string would also convert to a
  // list, of one entry, and pass for a valid answer.
  if (answer.size() != 1 || answer.first().metaType() != QMetaType::fromType<QStringList>()) {
    throw NotificationError("GetCapabilities failed: the notification server answered with no list of capabilities");
  }
  co_return answer.first().toStringList();
}

// Both parameters are taken by value so that they live in the coroutine's frame: `method` is still
// needed after the wait, to name the call in an error.
QCoro::Task<QDBusMessage> DBusNotificationServer::_call(QString method, QVariantList arguments) {
  if (!_connection.isConnected()) {
    const auto error = _connection.lastError();
    throw NotificationError(QString::fromLatin1("%1 failed: there is no session bus to reach a notification server on (%2)")
                                .arg(method, error.isValid() ? error.message() : QString::fromLatin1("not connected"))
                                .toStdString());
  }
  auto message = QDBusMessage::createMethodCall(service, path, interface, method);
  message.setArguments(arguments);
  // The timeout bounds the wait; a server that never answers becomes a NoReply error.
  const QDBusPendingCall pending = _connection.asyncCall(message, static_cast<int>(_callTimeout.count()));
  const QDBusMessage reply = co_await pending;
  // A failed call does not throw when awaited; it yields an error message, which has to be told
  // from a real reply here.
  if (reply.type() != QDBusMessage::ReplyMessage) {
    throw NotificationError(describe(method, QDBusError(reply)));
  }
  co_return reply;
}

void DBusNotificationServer::_onActionInvoked(uint serverId, const QString& actionKey) {
  if (_listener.actionInvoked) _listener.actionInvoked(serverId, actionKey);
}

void DBusNotificationServer::_onNotificationClosed(uint serverId, uint reason) {
  if (_listener.notificationClosed) _listener.notificationClosed(serverId, reason);
}

// The token comes in a signal of its own, so joining it to its action by `serverId` is left to the
// listener.
void DBusNotificationServer::_onActivationToken(uint serverId, const QString& token) {
  if (_listener.activationToken) _listener.activationToken(serverId, token);
}

}  // namespace kestrow::platform
