/*
 * Carries the tray item's and its menu's structs into and out of D-Bus messages, and registers
 * them with Qt. A D-Bus structure holds no field names, so each writer and its reader must go
 * through the fields in the same order, which also fixes the signature the other side sees. Lists
 * have no operators here: Qt marshals a QList through those of its element. The registration has
 * to run before Qt D-Bus can carry these types.
 */
#include "platform/tray/dbus_menu_types.h"

#include <QDBusMetaType>

namespace kestrow::platform {

QDBusArgument& operator<<(QDBusArgument& argument, const StatusIconPixmap& pixmap) {
  argument.beginStructure();
  argument << pixmap.width << pixmap.height << pixmap.data;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusIconPixmap& pixmap) {
  argument.beginStructure();
  argument >> pixmap.width >> pixmap.height >> pixmap.data;
  argument.endStructure();
  return argument;
}

// The pixmaps go through the operator above, one structure for each size.
QDBusArgument& operator<<(QDBusArgument& argument, const StatusToolTip& toolTip) {
  argument.beginStructure();
  argument << toolTip.iconName << toolTip.pixmaps << toolTip.title << toolTip.description;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusToolTip& toolTip) {
  argument.beginStructure();
  argument >> toolTip.iconName >> toolTip.pixmaps >> toolTip.title >> toolTip.description;
  argument.endStructure();
  return argument;
}

// A D-Bus signature cannot contain itself, so a child cannot be written as a plain nested
// structure. Wrapped in a variant it carries its own signature, and marshalling it comes back to
// this operator, one level deeper.
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayout& layout) {
  argument.beginStructure();
  argument << layout.id << layout.properties;
  // The element type is named up front because an array without children must still have a
  // signature.
  argument.beginArray(QMetaType::fromType<QDBusVariant>());
  for (const auto& child : layout.children) argument << QDBusVariant(QVariant::fromValue(child));
  argument.endArray();
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayout& layout) {
  argument.beginStructure();
  argument >> layout.id >> layout.properties;
  // Children are appended below, so a layout used before would otherwise keep its old ones.
  layout.children.clear();
  argument.beginArray();
  while (!argument.atEnd()) {
    QDBusVariant child;
    argument >> child;
    const QVariant value = child.variant();
    // Qt leaves a structure inside a variant unread, as a QDBusArgument; the cast then runs this
    // operator on it. A child holding anything else has already been taken from the array, so it
    // is skipped and the loop still moves on.
    if (value.canConvert<QDBusArgument>()) {
      layout.children.append(qdbus_cast<DBusMenuLayout>(value.value<QDBusArgument>()));
    }
  }
  argument.endArray();
  argument.endStructure();
  return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItem& item) {
  argument.beginStructure();
  argument << item.id << item.properties;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItem& item) {
  argument.beginStructure();
  argument >> item.id >> item.properties;
  argument.endStructure();
  return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemKeys& keys) {
  argument.beginStructure();
  argument << keys.id << keys.keys;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemKeys& keys) {
  argument.beginStructure();
  argument >> keys.id >> keys.keys;
  argument.endStructure();
  return argument;
}

// The event's data stays a QDBusVariant so that it is written as a variant whatever it holds;
// writing the bare value would change the signature.
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event) {
  argument.beginStructure();
  argument << event.id << event.eventId << event.data << event.timestamp;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event) {
  argument.beginStructure();
  argument >> event.id >> event.eventId >> event.data >> event.timestamp;
  argument.endStructure();
  return argument;
}

// The static's initializer runs once, even when several threads call at the same time; later calls
// find it done.
void registerStatusNotifierTypes() {
  static const bool registered = [] {
    // Slots and properties are matched by their types' names; the plain variant is named only once
    // something registers it.
    qRegisterMetaType<QDBusVariant>("QDBusVariant");
    // Each of these calls ties a type to its << and >>, which Qt then uses whenever a value of it
    // is sent or received.
    qDBusRegisterMetaType<StatusIconPixmap>();
    qDBusRegisterMetaType<StatusIconPixmaps>();
    qDBusRegisterMetaType<StatusToolTip>();
    qDBusRegisterMetaType<DBusMenuLayout>();
    qDBusRegisterMetaType<DBusMenuItem>();
    qDBusRegisterMetaType<DBusMenuItems>();
    qDBusRegisterMetaType<DBusMenuItemKeys>();
    qDBusRegisterMetaType<DBusMenuItemKeysList>();
    qDBusRegisterMetaType<DBusMenuEvent>();
    qDBusRegisterMetaType<DBusMenuEvents>();
    qDBusRegisterMetaType<QList<int>>();
    qDBusRegisterMetaType<QList<QStringList>>();  // aas: a menu item's shortcuts
    // Qt D-Bus finds the type of a slot's or a signal's argument by the name it is spelled with;
    // a list spelled by its alias is known under that name only once the alias is registered
    // (without it the method or signal is left out of the interface altogether).
    qRegisterMetaType<StatusIconPixmaps>("kestrow::platform::StatusIconPixmaps");
    qRegisterMetaType<DBusMenuItems>("kestrow::platform::DBusMenuItems");
    qRegisterMetaType<DBusMenuItemKeysList>("kestrow::platform::DBusMenuItemKeysList");
    qRegisterMetaType<DBusMenuEvents>("kestrow::platform::DBusMenuEvents");
    // The value only gives the static something to hold.
    return true;
  }();
  (void)registered;
}

}  // namespace kestrow::platform
