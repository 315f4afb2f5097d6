#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QString>

#include <map>

namespace kestrow::platform {

// GNOME's idle monitor as far as Kestrow asks it, with the person the test moves: `idleFor` says
// how long there has been no input (firing each idle watch whose interval that reaches, once per
// absence, as Mutter does), `input` that the person is back (firing and dropping each user-active
// watch). A watch added while the person is idle longer already is not fired until the next
// absence: the watch must not count on Mutter firing it then.
class FakeMutter : public QDBusVirtualObject {
 public:
  static inline const QString service = QStringLiteral("org.gnome.Mutter.IdleMonitor");
  static inline const QString path = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
  static inline const QString interface = QStringLiteral("org.gnome.Mutter.IdleMonitor");

  struct Watch {
    qulonglong interval = 0;  // 0: a user-active watch
    QString owner;
    bool fired = false;
  };

  explicit FakeMutter(QDBusConnection bus, uint firstId = 1) : _bus(std::move(bus)), _nextId(firstId) {
    _bus.registerVirtualObject(path, this);
    _bus.registerService(service);
  }
  ~FakeMutter() override {
    _bus.unregisterService(service);
    _bus.unregisterObject(path);
  }
  FakeMutter(const FakeMutter&) = delete;
  FakeMutter& operator=(const FakeMutter&) = delete;

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const auto arguments = message.arguments();
    const QString member = message.member();
    ++calls[member];
    if (member == QStringLiteral("AddIdleWatch") && arguments.size() == 1) {
      const uint id = _nextId++;
      watches[id] = {arguments[0].toULongLong(), message.service(), false};
      connection.send(message.createReply(QVariant::fromValue(id)));
    } else if (member == QStringLiteral("AddUserActiveWatch")) {
      const uint id = _nextId++;
      watches[id] = {0, message.service(), false};
      connection.send(message.createReply(QVariant::fromValue(id)));
    } else if (member == QStringLiteral("RemoveWatch") && arguments.size() == 1) {
      watches.erase(arguments[0].toUInt());
      connection.send(message.createReply());
    } else if (member == QStringLiteral("GetIdletime")) {
      connection.send(message.createReply(QVariant::fromValue(idleMs)));
    } else {
      return false;
    }
    return true;
  }

  void idleFor(qulonglong ms) {
    idleMs = ms;
    for (auto& [id, watch] : watches) {
      if (watch.interval == 0 || watch.fired || watch.interval > ms) continue;
      watch.fired = true;
      fire(id, watch.owner);
    }
  }

  void input() {
    idleMs = 0;
    for (auto it = watches.begin(); it != watches.end();) {
      it->second.fired = false;
      if (it->second.interval != 0) {
        ++it;
        continue;
      }
      fire(it->first, it->second.owner);
      it = watches.erase(it);
    }
  }

  // WatchFired(id) as Mutter sends it, to the watch's owner; or as anyone could, to all.
  void fire(uint id, const QString& owner) {
    auto signal = QDBusMessage::createTargetedSignal(owner, path, interface, QStringLiteral("WatchFired"));
    signal << id;
    _bus.send(signal);
  }
  static void announceFired(QDBusConnection from, uint id) {
    auto signal = QDBusMessage::createSignal(path, interface, QStringLiteral("WatchFired"));
    signal << id;
    from.send(signal);
  }

  qulonglong idleMs = 0;
  std::map<uint, Watch> watches;
  std::map<QString, int> calls;

 private:
  QDBusConnection _bus;
  uint _nextId;
};

// The screensaver of org.freedesktop.ScreenSaver: GetActive, GetSessionIdleTime (in seconds; an
// error when `idleSeconds` is negative, as a screensaver that does not count it answers) and
// ActiveChanged(b).
class FakeScreenSaverService : public QDBusVirtualObject {
 public:
  static inline const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
  static inline const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");

  explicit FakeScreenSaverService(QDBusConnection bus, bool activeAtStart = false)
      : active(activeAtStart), _bus(std::move(bus)) {
    _bus.registerVirtualObject(path, this);
    _bus.registerService(service);
  }
  ~FakeScreenSaverService() override {
    _bus.unregisterService(service);
    _bus.unregisterObject(path);
  }
  FakeScreenSaverService(const FakeScreenSaverService&) = delete;
  FakeScreenSaverService& operator=(const FakeScreenSaverService&) = delete;

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() == QStringLiteral("GetActive")) {
      connection.send(message.createReply(QVariant(active)));
    } else if (message.member() == QStringLiteral("GetSessionIdleTime")) {
      connection.send(idleSeconds < 0 ? message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.NotSupported"),
                                                                 QStringLiteral("not supported"))
                                      : message.createReply(QVariant::fromValue(static_cast<uint>(idleSeconds))));
    } else {
      return false;
    }
    return true;
  }

  void setActive(bool value) {
    active = value;
    announce(_bus, QVariant(value));
  }
  static void announce(QDBusConnection from, const QVariant& value) {
    auto signal = QDBusMessage::createSignal(path, service, QStringLiteral("ActiveChanged"));
    signal << value;
    from.send(signal);
  }

  bool active;
  long long idleSeconds = 0;

 private:
  QDBusConnection _bus;
};

}  // namespace kestrow::platform
