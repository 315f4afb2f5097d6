#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>

#include <optional>

#include "platform/tray/dbus_menu_types.h"
#include "platform/tray/status_icon.h"

namespace kestrow::platform {

class StatusNotifierItemAdaptor;
class DBusMenuAdaptor;

// A status icon as a StatusNotifierItem on the session bus, with its menu over dbusmenu: the item
// at /StatusNotifierItem, the menu at /MenuBar, both under a name of its own
// ("org.kde.StatusNotifierItem-<pid>-<n>") that is held only while the icon is shown, so that the
// panels drop the icon when it is released. The item registers with the desktop's
// StatusNotifierWatcher each time it is shown and each time a watcher appears; with no watcher on
// the bus nothing shows and nothing fails. Every call it makes is sent without waiting, and it
// announces its changes only while a watcher has it.
class DBusStatusNotifierItem final : public QObject, public StatusIcon {
  Q_OBJECT

 public:
  static constexpr auto watcherService = "org.kde.StatusNotifierWatcher";
  static constexpr auto itemPath = "/StatusNotifierItem";
  static constexpr auto menuPath = "/MenuBar";

  // `id` names the program to the hosts (its application id).
  DBusStatusNotifierItem(QDBusConnection bus, QString id, QObject* parent = nullptr);
  ~DBusStatusNotifierItem() override;

  DBusStatusNotifierItem(const DBusStatusNotifierItem&) = delete;
  DBusStatusNotifierItem& operator=(const DBusStatusNotifierItem&) = delete;

  void setShown(bool shown) override;
  void setTitle(const QString& title) override;
  void setIcon(std::function<QList<QImage>()> draw) override;
  void setMenu(const QList<StatusMenuEntry>& entries) override;
  void setHandlers(std::function<void()> onActivate, std::function<void(int)> onMenuEntry) override;

  // The bus name the item is offered under while shown.
  QString serviceName() const { return _serviceName; }

  // The pixels of `image` as the item carries them (A, R, G, B bytes per pixel).
  static StatusIconPixmap pixmapOf(const QImage& image);

 private:
  friend class StatusNotifierItemAdaptor;
  friend class DBusMenuAdaptor;

  void _offer();
  DBusMenuLayout _layoutOf(int id, int depth, const QStringList& propertyNames) const;
  QVariantMap _propertiesOf(int id, const QStringList& propertyNames) const;
  const StatusMenuEntry* _entry(int id) const;
  // The root (0) or an entry.
  bool _has(int id) const;
  void _menuEvent(int id, const QString& eventId);

  QDBusConnection _bus;
  QString _id;
  QString _serviceName;
  bool _shown = false;
  // A watcher took the item's registration (and has not left since).
  bool _hosted = false;
  QString _title;
  std::function<QList<QImage>()> _draw;
  // The picture as drawn for a host, once one asked for it.
  mutable std::optional<StatusIconPixmaps> _pixmaps;
  const StatusIconPixmaps& _picture() const;
  QList<StatusMenuEntry> _menu;
  // Of the layout: which items there are, in which order. It stays while only their labels or
  // states change.
  uint _revision = 1;
  std::function<void()> _onActivate;
  std::function<void(int)> _onMenuEntry;
  QObject _itemObject;
  QObject _menuObject;
  StatusNotifierItemAdaptor* _itemAdaptor;
  DBusMenuAdaptor* _menuAdaptor;
  QDBusServiceWatcher _watcher;
};

}  // namespace kestrow::platform
