#include "platform/notifications/plasma_notification_hold.h"

#include <QXmlStreamReader>

#include <cstdio>

#include "platform/bus/bus_answers.h"

namespace kestrow::platform {
namespace {

const QString notificationsInterface = QStringLiteral("org.freedesktop.Notifications");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString inhibited = QStringLiteral("Inhibited");

bool answered(const QDBusMessage& reply) {
  return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1;
}

// Whether introspection XML names an Inhibit method in the notifications interface.
bool introspectionOffersInhibit(const QString& xml) {
  QXmlStreamReader reader(xml);
  bool inInterface = false;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement() && reader.name() == u"interface") {
      inInterface = reader.attributes().value(QStringLiteral("name")) == notificationsInterface;
    } else if (reader.isEndElement() && reader.name() == u"interface") {
      inInterface = false;
    } else if (inInterface && reader.isStartElement() && reader.name() == u"method" &&
               reader.attributes().value(QStringLiteral("name")) == u"Inhibit") {
      return true;
    }
  }
  return false;
}

}  // namespace

PlasmaNotificationHold::PlasmaNotificationHold(QDBusConnection bus, QString desktopEntry, QObject* parent)
    : QObject(parent), _bus(std::move(bus)), _desktopEntry(std::move(desktopEntry)) {}

void PlasmaNotificationHold::start() {
  if (!_bus.isConnected()) {
    _known(false);
    return;
  }
  // Listening before asking: a change between the two is heard, not lost. Naming the service
  // matches the signal to the name's owner: Qt drops the same signal from anyone else.
  _bus.connect(service, path, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
               SLOT(_propertiesChanged(QDBusMessage)));
  bus::whenAnswered(
      _bus.asyncCall(QDBusMessage::createMethodCall(service, path, notificationsInterface,
                                                    QStringLiteral("GetCapabilities"))),
      this, [this](const QDBusMessage& reply) {
        if (answered(reply) && reply.arguments()[0].toStringList().contains(QStringLiteral("inhibitions"))) {
          _known(true);
        } else if (reply.type() == QDBusMessage::ReplyMessage) {
          _askIntrospection();
        } else {
          _known(false);  // no notification server at all
        }
      });
  _readInhibited();
}

void PlasmaNotificationHold::_readInhibited(std::function<void()> read) {
  auto get = QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("Get"));
  get << notificationsInterface << inhibited;
  bus::whenAnswered(_bus.asyncCall(get), this, [this, read = std::move(read)](const QDBusMessage& reply) {
    // A server without the property (any but Plasma's) is never quiet of itself.
    const auto value = answered(reply) ? bus::boolean(reply.arguments()[0]) : std::nullopt;
    _changing([&] {
      if (value) _inhibited = *value;
      if (read) read();
    });
  });
}

void PlasmaNotificationHold::_askIntrospection() {
  bus::whenAnswered(_bus.asyncCall(QDBusMessage::createMethodCall(
                        service, path, QStringLiteral("org.freedesktop.DBus.Introspectable"),
                        QStringLiteral("Introspect"))),
                    this, [this](const QDBusMessage& reply) {
                      _known(answered(reply) && introspectionOffersInhibit(reply.arguments()[0].toString()));
                    });
}

void PlasmaNotificationHold::_known(bool available) {
  if (_available) return;
  _available = available;
  // Asked for before the server answered: held now.
  if (available && _wanted && !_cookie && !_inhibiting) _inhibit();
  _availability.notify(available);
}

void PlasmaNotificationHold::hold() {
  if (_available == false || _wanted) return;
  _wanted = true;
  if (_available && !_cookie && !_inhibiting) _inhibit();
}

void PlasmaNotificationHold::release() {
  _wanted = false;
  if (_cookie) {
    const uint cookie = *_cookie;
    _unInhibit(cookie, [&] { _cookie.reset(); });
  }
}

void PlasmaNotificationHold::_inhibit() {
  _changing([&] { _inhibiting = true; });
  auto call =
      QDBusMessage::createMethodCall(service, path, notificationsInterface, QStringLiteral("Inhibit"));
  call << _desktopEntry << tr("Focusing") << QVariantMap{};
  bus::whenAnswered(_bus.asyncCall(call), this, [this](const QDBusMessage& reply) {
    const QVariant cookie = answered(reply) ? reply.arguments()[0] : QVariant();
    if (cookie.metaType() != QMetaType::fromType<uint>()) {
      _changing([&] { _inhibiting = false; });
      std::fprintf(stderr, "kestrow: the notification server did not hold notifications back: %s\n",
                   qPrintable(reply.errorMessage()));
      return;
    }
    // Released while the server answered: the cookie is kept only while the hold is wanted, so
    // that one hold stands at most.
    if (_wanted) {
      _changing([&] {
        _inhibiting = false;
        _cookie = cookie.toUInt();
      });
    } else {
      _unInhibit(cookie.toUInt(), [&] { _inhibiting = false; });
    }
  });
}

void PlasmaNotificationHold::_unInhibit(uint cookie, const std::function<void()>& change) {
  auto call =
      QDBusMessage::createMethodCall(service, path, notificationsInterface, QStringLiteral("UnInhibit"));
  call << cookie;
  // Until the server has said what the property is without Kestrow's hold, it says nothing of the
  // desktop's own quiet: counted in the same change that lets the hold go.
  _changing([&] {
    change();
    ++_releasing;
  });
  bus::whenAnswered(_bus.asyncCall(call), this,
                    [this](const QDBusMessage&) { _readInhibited([this] { --_releasing; }); });
}

void PlasmaNotificationHold::_propertiesChanged(const QDBusMessage& message) {
  // From another program: checked before it is used.
  if (const auto value = bus::changedBoolean(message, notificationsInterface, inhibited)) {
    _changing([&] { _inhibited = *value; });
  }
}

void PlasmaNotificationHold::_changing(const std::function<void()>& change) {
  const bool before = quiet();
  change();
  if (quiet() != before) _quietListeners.notify(quiet());
}

}  // namespace kestrow::platform
