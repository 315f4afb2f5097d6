#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QObject>
#include <QVariantMap>

namespace kestrow::platform {

// logind as far as Kestrow asks it: one session ("c2", of every process id) whose LockedHint it
// announces through PropertiesChanged, and the manager's PrepareForSleep.
class FakeLogind : public QDBusVirtualObject {
 public:
  static inline const QString managerPath = QStringLiteral("/org/freedesktop/login1");
  static inline const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/c2");

  explicit FakeLogind(QDBusConnection bus, bool locked = false) : _bus(std::move(bus)), _locked(locked) {
    _bus.registerVirtualObject(managerPath, this, QDBusConnection::SubPath);
    _bus.registerService(QStringLiteral("org.freedesktop.login1"));
  }

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const auto arguments = message.arguments();
    if (message.path() == managerPath && message.member() == QStringLiteral("GetSession")) {
      ++sessionQueries;
      if (arguments.size() == 1 && arguments[0] == QStringLiteral("c2")) {
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(sessionPath))));
      } else {
        connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.login1.NoSuchSession"),
                                                 QStringLiteral("No session by that ID")));
      }
      return true;
    }
    if (message.path() == managerPath && message.member() == QStringLiteral("GetSessionByPID")) {
      ++sessionQueries;
      connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(sessionPath))));
      return true;
    }
    if (message.path() == sessionPath && message.member() == QStringLiteral("Get") && arguments.size() == 2 &&
        arguments[1] == QStringLiteral("LockedHint")) {
      connection.send(message.createReply(QVariant::fromValue(QDBusVariant(_locked))));
      return true;
    }
    return false;
  }

  void setLocked(bool locked) {
    _locked = locked;
    announceLockedHint(_bus, QVariant(locked));
  }

  // PropertiesChanged of the session's LockedHint, as logind says it, or as anyone could.
  static void announceLockedHint(QDBusConnection from, const QVariant& value) {
    auto signal = QDBusMessage::createSignal(sessionPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                             QStringLiteral("PropertiesChanged"));
    signal << QStringLiteral("org.freedesktop.login1.Session")
           << QVariantMap{{QStringLiteral("LockedHint"), value}} << QStringList{};
    from.send(signal);
  }

  static void announcePrepareForSleep(QDBusConnection from, const QVariant& goingToSleep) {
    auto signal = QDBusMessage::createSignal(managerPath, QStringLiteral("org.freedesktop.login1.Manager"),
                                             QStringLiteral("PrepareForSleep"));
    signal << goingToSleep;
    from.send(signal);
  }

  int sessionQueries = 0;

 private:
  QDBusConnection _bus;
  bool _locked;
};

// Makes sure the daemon has passed on everything `connection` sent so far: it handles one
// connection's messages in order, so its answer to this call comes after them.
inline void flush(QDBusConnection connection) {
  connection.call(QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
}

// A signal of the tests' own that one connection listens for: the connection hands on its
// messages in order, so once the mark it listens for arrives, everything the marking sender sent
// before it has been handled too.
class BusMark final : public QObject {
  Q_OBJECT

 public:
  explicit BusMark(QDBusConnection listener) {
    listener.connect(QString(), path(), interface(), QStringLiteral("Mark"), this, SLOT(_marked()));
  }

  static void send(QDBusConnection from) {
    from.send(QDBusMessage::createSignal(path(), interface(), QStringLiteral("Mark")));
  }

  int marks = 0;

 private Q_SLOTS:
  void _marked() { ++marks; }

 private:
  static QString path() { return QStringLiteral("/io/github/kestrow/Test"); }
  static QString interface() { return QStringLiteral("io.github.kestrow.Test"); }
};

}  // namespace kestrow::platform
