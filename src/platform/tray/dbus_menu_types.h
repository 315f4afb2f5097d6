#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusVariant>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace kestrow::platform {

// The D-Bus shapes of the status-notifier item and of its menu (the dbusmenu interface), with
// their (de)marshalling.

// One size of an icon: `data` holds width × height pixels, each as A, R, G, B bytes.
struct StatusIconPixmap {
  int width = 0;
  int height = 0;
  QByteArray data;
};
using StatusIconPixmaps = QList<StatusIconPixmap>;

// (sa(iiay)ss): icon name, icon, title, description.
struct StatusToolTip {
  QString iconName;
  StatusIconPixmaps pixmaps;
  QString title;
  QString description;
};

// (ia{sv}av): a menu item, its properties and its children (each a variant holding one of these).
struct DBusMenuLayout {
  int id = 0;
  QVariantMap properties;
  QList<DBusMenuLayout> children;
};

// (ia{sv}) and (ias).
struct DBusMenuItem {
  int id = 0;
  QVariantMap properties;
};
using DBusMenuItems = QList<DBusMenuItem>;
struct DBusMenuItemKeys {
  int id = 0;
  QStringList keys;
};
using DBusMenuItemKeysList = QList<DBusMenuItemKeys>;

// (isvu): one event of a group.
struct DBusMenuEvent {
  int id = 0;
  QString eventId;
  QDBusVariant data;
  uint timestamp = 0;
};
using DBusMenuEvents = QList<DBusMenuEvent>;

QDBusArgument& operator<<(QDBusArgument& argument, const StatusIconPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusIconPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& argument, const StatusToolTip& toolTip);
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusToolTip& toolTip);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayout& layout);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayout& layout);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItem& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItem& item);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemKeys& keys);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemKeys& keys);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event);

// Makes the shapes known to Qt D-Bus (and the plain QDBusVariant by name); safe to call often.
void registerStatusNotifierTypes();

}  // namespace kestrow::platform

Q_DECLARE_METATYPE(kestrow::platform::StatusIconPixmap)
Q_DECLARE_METATYPE(kestrow::platform::StatusToolTip)
Q_DECLARE_METATYPE(kestrow::platform::DBusMenuLayout)
Q_DECLARE_METATYPE(kestrow::platform::DBusMenuItem)
Q_DECLARE_METATYPE(kestrow::platform::DBusMenuItemKeys)
Q_DECLARE_METATYPE(kestrow::platform::DBusMenuEvent)
