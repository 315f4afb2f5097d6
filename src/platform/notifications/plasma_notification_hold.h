#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <optional>

#include "platform/notifications/notification_hold.h"
#include "platform/support/listeners.h"

namespace kestrow::platform {

// KDE Plasma's notification server, which goes beyond the freedesktop protocol in two ways Kestrow
// uses:
// - Inhibit(desktop entry, reason, hints) -> cookie and UnInhibit(cookie) hold other programs'
//   notifications back for as long as the cookie is kept. Offered only where the server says so
//   (the "inhibitions" capability, or an Inhibit method in its introspection). The server ends a
//   hold whose holder leaves the bus, so nothing of it outlives Kestrow: it has no note to put back.
// - Its Inhibited property says whether notifications are held back (a presentation, a shared
//   screen, or any program's Inhibit): read once, then followed through PropertiesChanged, heard
//   only from the owner of the server's name. Kestrow's own hold sets it too, so while that hold
//   stands (and until the server has told the property again after it) the property says nothing
//   of the desktop's own quiet, and the desktop counts as not quiet.
class PlasmaNotificationHold final : public QObject, public NotificationHold, public DesktopQuiet {
  Q_OBJECT

 public:
  static inline const QString service = QStringLiteral("org.freedesktop.Notifications");
  static inline const QString path = QStringLiteral("/org/freedesktop/Notifications");

  // `desktopEntry` names Kestrow to the server, which shows who holds the notifications back.
  PlasmaNotificationHold(QDBusConnection bus, QString desktopEntry, QObject* parent = nullptr);

  // Starts listening and asks the server what it offers and whether it is quiet. Called once.
  void start();

  std::optional<bool> available() const override { return _available; }
  std::string how() const override { return _available == true ? "KDE Plasma" : ""; }
  [[nodiscard]] std::shared_ptr<void> onAvailabilityKnown(std::function<void(bool available)> listener) override {
    return _availability.add(std::move(listener));
  }
  void hold() override;
  void release() override;
  bool held() const override { return _wanted; }

  bool quiet() const override { return _inhibited && !_ownHoldCounts(); }
  [[nodiscard]] std::shared_ptr<void> onQuietChanged(std::function<void(bool quiet)> listener) override {
    return _quietListeners.add(std::move(listener));
  }

 private Q_SLOTS:
  void _propertiesChanged(const QDBusMessage& message);

 private:
  void _askIntrospection();
  void _known(bool available);
  void _inhibit();
  // Gives `cookie` back; `change` is what lets the hold go here.
  void _unInhibit(uint cookie, const std::function<void()>& change);
  // Reads the property again; `read` runs once it is in (also when the server gave none).
  void _readInhibited(std::function<void()> read = {});
  bool _ownHoldCounts() const { return _cookie || _inhibiting || _releasing > 0; }
  // Runs `change` and tells the listeners when quiet() changed with it.
  void _changing(const std::function<void()>& change);

  QDBusConnection _bus;
  QString _desktopEntry;
  std::optional<bool> _available;
  // Held as the person's focus asks, whatever the server has answered yet.
  bool _wanted = false;
  bool _inhibiting = false;
  std::optional<uint> _cookie;
  // The server's property as last told, and the releases whose fresh reading is still to come.
  bool _inhibited = false;
  int _releasing = 0;
  Listeners<bool> _availability;
  Listeners<bool> _quietListeners;
};

}  // namespace kestrow::platform
