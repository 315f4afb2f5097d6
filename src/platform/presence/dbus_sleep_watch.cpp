#include "platform/presence/dbus_sleep_watch.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace kestrow::platform {
namespace {

const QString logindService = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");

}  // namespace

DbusSleepWatch::DbusSleepWatch(QDBusConnection systemBus, QObject* parent)
    : QObject(parent), _bus(std::move(systemBus)) {}

void DbusSleepWatch::start() {
  if (!_bus.isConnected()) {
    _known(false);
    return;
  }
  // Naming the service matches the signal to the name's owner: Qt follows who owns it and drops
  // the same signal from anyone else.
  if (!_bus.connect(logindService, logindPath, managerInterface, QStringLiteral("PrepareForSleep"), this,
                    SLOT(_prepareForSleep(QDBusMessage)))) {
    _known(false);
    return;
  }
  auto call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
  call << logindService;
  auto* watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answer) {
    answer->deleteLater();
    const QDBusPendingReply<bool> reply = *answer;
    _known(!reply.isError() && reply.value());
  });
}

void DbusSleepWatch::_prepareForSleep(const QDBusMessage& message) {
  const QList<QVariant> arguments = message.arguments();
  if (arguments.size() != 1 || arguments[0].metaType() != QMetaType::fromType<bool>()) return;
  // A signal heard proves logind is there, also when it came up after start() asked.
  if (_available != true) _known(true);
  _sleeping.notify(arguments[0].toBool());
}

void DbusSleepWatch::_known(bool available) {
  if (_available == available) return;
  _available = available;
  _availability.notify(available);
}

}  // namespace kestrow::platform
