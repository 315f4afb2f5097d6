#include "platform/tray/dbus_status_notifier_item.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QtEndian>

#include <algorithm>
#include <atomic>

#include "platform/support/activation_token.h"

namespace kestrow::platform {

namespace {

constexpr int rootId = 0;

// What dbusmenu says an item has when it does not set the property, for each property it names.
QVariant menuPropertyDefault(const QString& name) {
  static const QVariantMap defaults{
      {QStringLiteral("type"), QStringLiteral("standard")},
      {QStringLiteral("label"), QString()},
      {QStringLiteral("enabled"), true},
      {QStringLiteral("visible"), true},
      {QStringLiteral("icon-name"), QString()},
      {QStringLiteral("icon-data"), QByteArray()},
      {QStringLiteral("shortcut"), QVariant::fromValue(QList<QStringList>())},
      {QStringLiteral("toggle-type"), QString()},
      {QStringLiteral("toggle-state"), -1},
      {QStringLiteral("children-display"), QString()},
      {QStringLiteral("disposition"), QStringLiteral("normal")},
      {QStringLiteral("accessible-desc"), QString()},
  };
  return defaults.value(name);
}

QDBusMessage busCall(const QString& method) {
  return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                        QStringLiteral("/org/freedesktop/DBus"),
                                        QStringLiteral("org.freedesktop.DBus"), method);
}

}  // namespace

// org.kde.StatusNotifierItem: what the panel shows and what a click on it does.
class StatusNotifierItemAdaptor final : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
  Q_PROPERTY(QString Category READ category)
  Q_PROPERTY(QString Id READ id)
  Q_PROPERTY(QString Title READ title)
  Q_PROPERTY(QString Status READ status)
  Q_PROPERTY(int WindowId READ windowId)
  Q_PROPERTY(QString IconThemePath READ none)
  Q_PROPERTY(QString IconName READ none)
  Q_PROPERTY(kestrow::platform::StatusIconPixmaps IconPixmap READ iconPixmap)
  Q_PROPERTY(QString OverlayIconName READ none)
  Q_PROPERTY(kestrow::platform::StatusIconPixmaps OverlayIconPixmap READ noPixmaps)
  Q_PROPERTY(QString AttentionIconName READ none)
  Q_PROPERTY(kestrow::platform::StatusIconPixmaps AttentionIconPixmap READ noPixmaps)
  Q_PROPERTY(QString AttentionMovieName READ none)
  Q_PROPERTY(kestrow::platform::StatusToolTip ToolTip READ toolTip)
  Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
  Q_PROPERTY(QDBusObjectPath Menu READ menu)

 public:
  StatusNotifierItemAdaptor(QObject* object, DBusStatusNotifierItem& item)
      : QDBusAbstractAdaptor(object), _item(item) {}

  QString category() const { return QStringLiteral("ApplicationStatus"); }
  QString id() const { return _item._id; }
  QString title() const { return _item._title; }
  QString status() const { return QStringLiteral("Active"); }
  int windowId() const { return 0; }
  QString none() const { return {}; }
  StatusIconPixmaps iconPixmap() const { return _item._picture(); }
  StatusIconPixmaps noPixmaps() const { return {}; }
  // No picture of its own: the hosts show the item's icon beside it, and the tooltip changes with
  // every title, which under ten minutes is every second.
  StatusToolTip toolTip() const { return {QString(), {}, _item._title, QString()}; }
  bool itemIsMenu() const { return false; }
  QDBusObjectPath menu() const { return QDBusObjectPath(QString::fromLatin1(DBusStatusNotifierItem::menuPath)); }

 public Q_SLOTS:
  void Activate(int, int) {
    if (_item._onActivate) _item._onActivate();
  }
  // The panel's token for the click that follows, so that the compositor lets the window take the
  // focus (Wayland's activation); Qt hands it over when the window is next activated. Only the
  // latest is kept, and one that is not of a sane size is not kept at all.
  void ProvideXdgActivationToken(const QString& token) {
    // A text longer in UTF-16 units is longer in bytes too: not even copied.
    if (token.size() <= static_cast<qsizetype>(maxActivationTokenBytes)) keepActivationToken(token.toStdString());
  }
  // A middle click: nothing of its own, the menu and the click cover everything.
  void SecondaryActivate(int, int) {}
  // Hosts show the exported menu themselves.
  void ContextMenu(int, int) {}
  void Scroll(int, const QString&) {}

 Q_SIGNALS:
  void NewTitle();
  void NewIcon();
  void NewAttentionIcon();
  void NewOverlayIcon();
  void NewToolTip();
  void NewStatus(const QString& status);

 private:
  DBusStatusNotifierItem& _item;
};

// com.canonical.dbusmenu: the menu as one flat list under the root item 0.
class DBusMenuAdaptor final : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
  Q_PROPERTY(uint Version READ version)
  Q_PROPERTY(QString TextDirection READ textDirection)
  Q_PROPERTY(QString Status READ status)
  Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

 public:
  DBusMenuAdaptor(QObject* object, DBusStatusNotifierItem& item) : QDBusAbstractAdaptor(object), _item(item) {}

  uint version() const { return 3; }
  QString textDirection() const { return QStringLiteral("ltr"); }
  QString status() const { return QStringLiteral("normal"); }
  QStringList iconThemePath() const { return {}; }

 public Q_SLOTS:
  // Every answer is an output argument, so that each carries its name in the interface as hosts
  // read it.
  void GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames, uint& revision,
                 kestrow::platform::DBusMenuLayout& layout) {
    layout = _item._layoutOf(parentId, recursionDepth, propertyNames);
    revision = _item._revision;
  }

  void GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames,
                          kestrow::platform::DBusMenuItems& properties) {
    for (const int id : ids) {
      if (_item._has(id)) properties.append({id, _item._propertiesOf(id, propertyNames)});
    }
  }

  // Answers at once, whatever is asked: the value the item has, or dbusmenu's default for a
  // property it does not set, or an error for an item or a property there is not. (An adaptor's
  // slot learns of its call from the message given after the inputs, which the bus does not
  // count as an argument.)
  void GetProperty(int id, const QString& name, const QDBusMessage& call, QDBusVariant& value) {
    QString refusal;
    if (!_item._has(id)) {
      refusal = QStringLiteral("There is no menu item %1.").arg(id);
    } else {
      const auto properties = _item._propertiesOf(id, {name});
      value.setVariant(properties.contains(name) ? properties.value(name) : menuPropertyDefault(name));
      if (!value.variant().isValid()) refusal = QStringLiteral("A menu item has no property '%1'.").arg(name.left(64));
    }
    if (!refusal.isEmpty()) _refuse(call, refusal);
  }

  void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp) {
    (void)data;
    (void)timestamp;
    _item._menuEvent(id, eventId);
  }

  // Several events at once, as GTK hosts send even a single click. The events for items that
  // exist go through; the others are named back, and a group none of whose items exist is refused.
  void EventGroup(const kestrow::platform::DBusMenuEvents& events, const QDBusMessage& call, QList<int>& idErrors) {
    for (const auto& event : events) {
      if (!_item._has(event.id)) idErrors.append(event.id);
    }
    if (!events.isEmpty() && idErrors.size() == events.size()) {
      _refuse(call, QStringLiteral("None of these menu items exists."));
      return;
    }
    for (const auto& event : events) _item._menuEvent(event.id, event.eventId);
  }

  // The menu is always up to date: nothing to fetch before it opens.
  void AboutToShow(int id, bool& needUpdate) {
    (void)id;
    needUpdate = false;
  }

  void AboutToShowGroup(const QList<int>& ids, const QDBusMessage& call, QList<int>& updatesNeeded,
                        QList<int>& idErrors) {
    updatesNeeded.clear();
    for (const int id : ids) {
      if (!_item._has(id)) idErrors.append(id);
    }
    if (!ids.isEmpty() && idErrors.size() == ids.size()) {
      _refuse(call, QStringLiteral("None of these menu items exists."));
    }
  }

 Q_SIGNALS:
  void ItemsPropertiesUpdated(const kestrow::platform::DBusMenuItems& updatedProps,
                              const kestrow::platform::DBusMenuItemKeysList& removedProps);
  void LayoutUpdated(uint revision, int parent);
  void ItemActivationRequested(int id, uint timestamp);

 private:
  // Answers the call with an error in place of its reply.
  void _refuse(const QDBusMessage& call, const QString& reason) {
    call.setDelayedReply(true);
    _item._bus.send(call.createErrorReply(QDBusError::InvalidArgs, reason));
  }

  DBusStatusNotifierItem& _item;
};

DBusStatusNotifierItem::DBusStatusNotifierItem(QDBusConnection bus, QString id, QObject* parent)
    : QObject(parent),
      _bus(std::move(bus)),
      _id(std::move(id)),
      _itemAdaptor((registerStatusNotifierTypes(), new StatusNotifierItemAdaptor(&_itemObject, *this))),
      _menuAdaptor(new DBusMenuAdaptor(&_menuObject, *this)),
      _watcher(QString::fromLatin1(watcherService), _bus,
               QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration) {
  static std::atomic<int> made = 0;
  _serviceName = QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
                     .arg(QCoreApplication::applicationPid())
                     .arg(++made);
  if (!_bus.isConnected()) return;
  _bus.registerObject(QString::fromLatin1(itemPath), &_itemObject, QDBusConnection::ExportAdaptors);
  _bus.registerObject(QString::fromLatin1(menuPath), &_menuObject, QDBusConnection::ExportAdaptors);
  // A panel that starts (or restarts) later learns of the item from its watcher.
  connect(&_watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
    if (_shown) _offer();
  });
  connect(&_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] { _hosted = false; });
}

DBusStatusNotifierItem::~DBusStatusNotifierItem() {
  if (!_bus.isConnected()) return;
  _bus.unregisterObject(QString::fromLatin1(itemPath));
  _bus.unregisterObject(QString::fromLatin1(menuPath));
  if (_shown) _bus.send(busCall(QStringLiteral("ReleaseName")) << _serviceName);
}

void DBusStatusNotifierItem::setShown(bool shown) {
  if (shown == _shown) return;
  _shown = shown;
  _hosted = false;
  if (!_bus.isConnected()) return;
  if (shown) {
    _offer();
  } else {
    // The watcher sees the name go and tells the panels to drop the icon.
    _bus.send(busCall(QStringLiteral("ReleaseName")) << _serviceName);
  }
}

void DBusStatusNotifierItem::_offer() {
  // The bus handles one connection's messages in order: the name is ours before the watcher,
  // asked next, looks for its owner. 4: fail rather than queue for the name.
  _bus.send(busCall(QStringLiteral("RequestName")) << _serviceName << 4U);
  auto registration = QDBusMessage::createMethodCall(
      QString::fromLatin1(watcherService), QStringLiteral("/StatusNotifierWatcher"),
      QString::fromLatin1(watcherService), QStringLiteral("RegisterStatusNotifierItem"));
  registration << _serviceName;
  // Nobody waits for the answer; it only says whether any panel listens (with no watcher it is an
  // error), and until one does the item says nothing of its changes: each would be a message, and
  // a wakeup, for nobody. A panel that comes reads everything afresh.
  auto* answer = new QDBusPendingCallWatcher(_bus.asyncCall(registration), this);
  connect(answer, &QDBusPendingCallWatcher::finished, this, [this, answer] {
    answer->deleteLater();
    if (_shown && !answer->isError()) _hosted = true;
  });
}

void DBusStatusNotifierItem::setTitle(const QString& title) {
  if (title == _title) return;
  _title = title;
  if (_hosted) Q_EMIT _itemAdaptor->NewTitle();
  if (_hosted) Q_EMIT _itemAdaptor->NewToolTip();
}

StatusIconPixmap DBusStatusNotifierItem::pixmapOf(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  StatusIconPixmap pixmap{argb.width(), argb.height(), {}};
  pixmap.data.resize(static_cast<qsizetype>(argb.width()) * argb.height() * 4);
  auto* out = reinterpret_cast<uchar*>(pixmap.data.data());
  for (int y = 0; y < argb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x) {
      qToBigEndian<quint32>(line[x], out);
      out += 4;
    }
  }
  return pixmap;
}

void DBusStatusNotifierItem::setIcon(std::function<QList<QImage>()> draw) {
  _draw = std::move(draw);
  _pixmaps.reset();
  if (_hosted) Q_EMIT _itemAdaptor->NewIcon();
}

const StatusIconPixmaps& DBusStatusNotifierItem::_picture() const {
  if (!_pixmaps) {
    StatusIconPixmaps pixmaps;
    if (_draw) {
      for (const auto& image : _draw()) pixmaps.append(pixmapOf(image));
    }
    _pixmaps = std::move(pixmaps);
  }
  return *_pixmaps;
}

void DBusStatusNotifierItem::setMenu(const QList<StatusMenuEntry>& entries) {
  if (entries == _menu) return;
  // The same items in the same places, each the same kind: only what they show changed, and the
  // hosts are told of each changed item's new values. Anything else is a new layout, which the
  // hosts read again whole (it is a handful of entries).
  const bool sameLayout = std::equal(entries.begin(), entries.end(), _menu.begin(), _menu.end(),
                                     [](const StatusMenuEntry& a, const StatusMenuEntry& b) {
                                       return a.id == b.id && a.separator == b.separator;
                                     });
  if (!sameLayout) {
    _menu = entries;
    ++_revision;
    if (_hosted) Q_EMIT _menuAdaptor->LayoutUpdated(_revision, rootId);
    return;
  }
  DBusMenuItems changed;
  for (qsizetype i = 0; i < entries.size(); ++i) {
    const auto& before = _menu[i];
    const auto& after = entries[i];
    QVariantMap properties;
    // Each changed value is sent as it now is, dbusmenu's defaults too: every host takes a
    // value, not all of them take a property's removal.
    if (after.label != before.label && !after.separator) properties.insert(QStringLiteral("label"), after.label);
    if (after.enabled != before.enabled) properties.insert(QStringLiteral("enabled"), after.enabled);
    if (after.visible != before.visible) properties.insert(QStringLiteral("visible"), after.visible);
    if (!properties.isEmpty()) changed.append({after.id, properties});
  }
  _menu = entries;
  if (_hosted && !changed.isEmpty()) Q_EMIT _menuAdaptor->ItemsPropertiesUpdated(changed, {});
}

void DBusStatusNotifierItem::setHandlers(std::function<void()> onActivate, std::function<void(int)> onMenuEntry) {
  _onActivate = std::move(onActivate);
  _onMenuEntry = std::move(onMenuEntry);
}

bool DBusStatusNotifierItem::_has(int id) const { return id == rootId || _entry(id) != nullptr; }

const StatusMenuEntry* DBusStatusNotifierItem::_entry(int id) const {
  for (const auto& entry : _menu) {
    if (entry.id == id && id != rootId) return &entry;
  }
  return nullptr;
}

QVariantMap DBusStatusNotifierItem::_propertiesOf(int id, const QStringList& propertyNames) const {
  QVariantMap properties;
  if (id == rootId) {
    properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
  } else if (const auto* entry = _entry(id)) {
    // Only what differs from dbusmenu's defaults (enabled, visible, a standard item).
    if (entry->separator) {
      properties.insert(QStringLiteral("type"), QStringLiteral("separator"));
    } else {
      properties.insert(QStringLiteral("label"), entry->label);
    }
    if (!entry->enabled) properties.insert(QStringLiteral("enabled"), false);
    if (!entry->visible) properties.insert(QStringLiteral("visible"), false);
  }
  if (propertyNames.isEmpty()) return properties;
  QVariantMap asked;
  for (const auto& name : propertyNames) {
    if (properties.contains(name)) asked.insert(name, properties.value(name));
  }
  return asked;
}

DBusMenuLayout DBusStatusNotifierItem::_layoutOf(int id, int depth, const QStringList& propertyNames) const {
  DBusMenuLayout layout{id, _propertiesOf(id, propertyNames), {}};
  // Depth -1 is all of it, 0 the item alone; the menu has one level.
  if (id == rootId && depth != 0) {
    for (const auto& entry : _menu) layout.children.append({entry.id, _propertiesOf(entry.id, propertyNames), {}});
  }
  return layout;
}

void DBusStatusNotifierItem::_menuEvent(int id, const QString& eventId) {
  if (eventId != QLatin1String("clicked")) return;
  const auto* entry = _entry(id);
  if (entry == nullptr || !entry->enabled || !entry->visible || entry->separator) return;
  if (_onMenuEntry) _onMenuEntry(id);
}

}  // namespace kestrow::platform

#include "dbus_status_notifier_item.moc"
