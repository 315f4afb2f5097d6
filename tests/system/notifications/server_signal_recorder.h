#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>

namespace kestrow {

// Listens to the notification server's signals on a connection, beside the facility, so a test
// knows what the server said and when it has said it.
class ServerSignalRecorder final : public QObject {
  Q_OBJECT

 public:
  explicit ServerSignalRecorder(QDBusConnection connection) : _connection(connection) {
    const QString name = QStringLiteral("org.freedesktop.Notifications");
    const QString path = QStringLiteral("/org/freedesktop/Notifications");
    _connection.connect(name, path, name, QStringLiteral("ActionInvoked"), this, SLOT(onAction(uint, QString)));
    _connection.connect(name, path, name, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
  }

  int closedWith(uint reason) const {
    int found = 0;
    for (const auto& close : closes) found += close.second == reason ? 1 : 0;
    return found;
  }

  QStringList actions;
  QList<QPair<uint, uint>> closes;

 public Q_SLOTS:
  void onAction(uint, const QString& key) { actions << key; }
  void onClosed(uint id, uint reason) { closes << qMakePair(id, reason); }

 private:
  QDBusConnection _connection;
};

}  // namespace kestrow
