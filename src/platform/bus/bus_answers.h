#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QObject;

// Reading what other programs answer and send on a bus, the same way wherever Kestrow listens:
// their messages are checked before anything in them is used.
namespace kestrow::platform::bus {

// Whether `service` has an owner on `bus` now. The bus itself answers that, so it never waits on
// the service; false on a bus that is not connected.
[[nodiscard]] bool hasOwner(const QDBusConnection& bus, const QString& service);

// The one argument of a reply or signal when it is of type `T`; nothing otherwise.
template <typename T>
std::optional<T> soleArgument(const QDBusMessage& message) {
  const QList<QVariant> arguments = message.arguments();
  if (arguments.size() != 1 || arguments[0].metaType() != QMetaType::fromType<T>()) return std::nullopt;
  return arguments[0].value<T>();
}

// A boolean, also inside a variant (as Get and PropertiesChanged carry it); nothing otherwise.
[[nodiscard]] std::optional<bool> boolean(QVariant value);

// The new value of `property` of `interface` in a PropertiesChanged(s interface, a{sv} changed,
// as invalidated) signal, when it is a boolean; nothing when the signal does not change it.
[[nodiscard]] std::optional<bool> changedBoolean(const QDBusMessage& propertiesChanged,
                                                 const QString& interface, const QString& property);

// Runs `then` with the reply (an error reply too) once `call` is answered, on `context`'s thread;
// never once `context` is gone.
void whenAnswered(const QDBusPendingCall& call, QObject* context,
                  std::function<void(const QDBusMessage&)> then);

}  // namespace kestrow::platform::bus
