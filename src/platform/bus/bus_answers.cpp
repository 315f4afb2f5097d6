/*
 * Checks what arrives over D-Bus before it is used: a value of another shape or type becomes an
 * empty optional, not a converted guess. whenAnswered delivers replies without blocking, while
 * hasOwner waits for the bus's own answer.
 */
#include "platform/bus/bus_answers.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

#include <utility>

namespace kestrow::platform::bus {

bool hasOwner(const QDBusConnection& bus, const QString& service) {
  if (!bus.isConnected() || bus.interface() == nullptr) return false;
  return bus.interface()->isServiceRegistered(service).value();
}

std::optional<bool> boolean(QVariant value) {
  if (value.metaType() == QMetaType::fromType<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
  // The exact type is asked for because toBool would also convert numbers and strings. One variant
  // layer is unwrapped above; a second ends here as nothing.
  if (value.metaType() != QMetaType::fromType<bool>()) return std::nullopt;
  return value.toBool();
}

std::optional<bool> changedBoolean(const QDBusMessage& propertiesChanged, const QString& interface,
                                   const QString& property) {
  const QList<QVariant> arguments = propertiesChanged.arguments();
  if (arguments.size() != 3 || arguments[0] != interface) return std::nullopt;
  // A nested a{sv} arrives as a QDBusArgument still to be demarshalled, which qdbus_cast does.
  const QVariantMap changed = qdbus_cast<QVariantMap>(arguments[1]);
  const auto found = changed.constFind(property);
  if (found == changed.cend()) return std::nullopt;
  return boolean(*found);
}

void whenAnswered(const QDBusPendingCall& call, QObject* context,
                  std::function<void(const QDBusMessage&)> then) {
  auto* watcher = new QDBusPendingCallWatcher(call, context);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                   [then = std::move(then)](QDBusPendingCallWatcher* answer) {
                     // Deferred, since the watcher is still emitting and `then` reads its reply
                     // next.
                     answer->deleteLater();
                     then(answer->reply());
                   });
}

}  // namespace kestrow::platform::bus
