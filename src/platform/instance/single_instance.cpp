#include "platform/instance/single_instance.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>

#include <cstdio>
#include <utility>

#include "platform/support/activation_token.h"

namespace kestrow::platform {

namespace {

// Values of the bus's RequestName call.
constexpr unsigned doNotQueue = 0x4;
constexpr unsigned primaryOwner = 1;
constexpr unsigned alreadyOwner = 4;

// How often a claim is tried when the name keeps changing hands under it.
constexpr int claimAttempts = 3;

const QString applicationInterface = QStringLiteral("org.freedesktop.Application");

// A value as it came off the bus, as a plain one: variants unwrapped, dictionaries and lists
// demarshalled, to a bounded depth (deeper nesting is left as it came, and will not be accepted).
QVariant plainValue(const QVariant& value, int depth = 0) {
  if (depth > 8) return value;
  if (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
    return plainValue(value.value<QDBusVariant>().variant(), depth + 1);
  }
  if (value.metaType() != QMetaType::fromType<QDBusArgument>()) return value;
  const auto argument = value.value<QDBusArgument>();
  if (argument.currentType() == QDBusArgument::MapType &&
      argument.currentSignature().startsWith(QLatin1String("a{s"))) {
    QVariantMap map = qdbus_cast<QVariantMap>(argument);
    for (auto entry = map.begin(); entry != map.end(); ++entry)
      entry.value() = plainValue(entry.value(), depth + 1);
    return map;
  }
  return value;
}

}  // namespace

SingleInstance::SingleInstance(QDBusConnection bus, QString serviceName, QObject* parent)
    : QObject(parent), _bus(std::move(bus)), _serviceName(std::move(serviceName)) {
  // Passing the launch's token lets the desktop hand the focus to the window that is raised.
  const std::pair<const char*, QString> tokens[] = {{"XDG_ACTIVATION_TOKEN", QStringLiteral("activation-token")},
                                                    {"DESKTOP_STARTUP_ID", QStringLiteral("desktop-startup-id")}};
  for (const auto& [variable, key] : tokens) {
    const QString token = qEnvironmentVariable(variable);
    if (!token.isEmpty()) _launchTokens.insert(key, token);
  }
}

SingleInstance::~SingleInstance() { release(); }

QString SingleInstance::objectPath() const {
  return QLatin1Char('/') + QString(_serviceName).replace(QLatin1Char('.'), QLatin1Char('/'));
}

void SingleInstance::setActivationHandler(std::function<void()> onActivate) { _onActivate = std::move(onActivate); }

void SingleInstance::Activate(const QVariantMap& platformData) {
  // The launch's token lets a Wayland compositor give the focus to the window raised for it; the
  // windowing layer takes it from the environment at the next activation. One that is not a
  // string of a sane size is no compositor's: the window is shown all the same, without it.
  const QVariant token = plainValue(platformData.value(QStringLiteral("activation-token")));
  if (token.metaType() == QMetaType::fromType<QString>()) {
    // A text longer in UTF-16 units is longer in bytes too: not even copied.
    const QString text = token.toString();
    if (text.size() <= static_cast<qsizetype>(maxActivationTokenBytes)) keepActivationToken(text.toStdString());
  }
  if (_onActivate) _onActivate();
}

void SingleInstance::setActionHandler(ActionHandler onAction) { _onAction = std::move(onAction); }

void SingleInstance::ActivateAction(const QString& action, const QVariantList& parameter,
                                    const QVariantMap& platformData) {
  Q_UNUSED(platformData);
  QVariantList plain;
  plain.reserve(parameter.size());
  for (const QVariant& value : parameter) plain.append(plainValue(value));
  std::optional<ActionError> error;
  if (_onAction) {
    error = _onAction(action, plain);
  } else {
    error = ActionError{QStringLiteral("org.freedesktop.DBus.Error.NotSupported"),
                        QStringLiteral("no actions here")};
  }
  if (error && calledFromDBus()) sendErrorReply(error->name, error->message);
}

void SingleInstance::Open(const QStringList& uris, const QVariantMap& platformData) {
  Q_UNUSED(uris);
  Activate(platformData);
}

QCoro::Task<SingleInstance::Role> SingleInstance::claim(std::chrono::milliseconds answerTimeout) {
  if (!_bus.isConnected()) {
    _role = Role::standalone;
    co_return _role;
  }
  // The object answers before the name is public, so a request can never find the name without it.
  // Adaptors made on this object later offer their interfaces at the same path.
  _registered = _bus.registerObject(objectPath(), this,
                                    QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportAdaptors);
  if (!_registered) {
    std::fprintf(stderr, "kestrow: could not offer the activation object on the session bus; running without the one-window guard\n");
    _role = Role::standalone;
    co_return _role;
  }
  for (int attempt = 0; attempt < claimAttempts; ++attempt) {
    if (co_await requestName()) {
      _role = Role::primary;
      co_return _role;
    }
    if (_role == Role::standalone) break;
    if (co_await activateHolder(answerTimeout)) {
      release();
      _role = Role::secondary;
      co_return _role;
    }
  }
  if (_role == Role::standalone) {
    release();
    co_return _role;
  }
  release();
  throw OtherInstanceError("Kestrow is already running but its name on the session bus keeps changing hands");
}

// True when this process now holds the name. A bus that refuses the request outright leaves the
// role standalone; a name held by another process leaves it secondary.
QCoro::Task<bool> SingleInstance::requestName() {
  auto message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
  message << _serviceName << doNotQueue;
  const QDBusPendingCall call = _bus.asyncCall(message);
  const QDBusReply<unsigned> reply = co_await call;
  if (!reply.isValid()) {
    std::fprintf(stderr, "kestrow: the session bus refused the name %s (%s); running without the one-window guard\n",
                 qUtf8Printable(_serviceName), qUtf8Printable(reply.error().message()));
    _role = Role::standalone;
    co_return false;
  }
  if (reply.value() == primaryOwner || reply.value() == alreadyOwner) co_return true;
  _role = Role::secondary;
  co_return false;
}

// True when the holder answered. A holder that left before answering makes the name free again
// (false, so the claim is retried); any other failure is an OtherInstanceError.
QCoro::Task<bool> SingleInstance::activateHolder(std::chrono::milliseconds answerTimeout) {
  auto message = QDBusMessage::createMethodCall(_serviceName, objectPath(), applicationInterface, QStringLiteral("Activate"));
  message << _launchTokens;
  const QDBusPendingCall call = _bus.asyncCall(message, static_cast<int>(answerTimeout.count()));
  const QDBusMessage reply = co_await call;
  if (reply.type() != QDBusMessage::ErrorMessage) co_return true;
  const QDBusError error(reply);
  if (error.type() == QDBusError::ServiceUnknown || error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) co_return false;
  if (error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout) {
    throw OtherInstanceError("Kestrow is already running but does not answer");
  }
  throw OtherInstanceError("Kestrow is already running but could not be asked to show its window: " +
                           error.message().toStdString());
}

void SingleInstance::leave() { release(); }

void SingleInstance::release() {
  if (!_registered) return;
  _registered = false;
  _bus.unregisterObject(objectPath());
  if (_role == Role::primary && _bus.isConnected()) _bus.interface()->unregisterService(_serviceName);
}

}  // namespace kestrow::platform
