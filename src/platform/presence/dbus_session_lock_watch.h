#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include "platform/presence/session_lock_watch.h"
#include "platform/support/listeners.h"

namespace kestrow::platform {

// The screen lock as the desktop announces it, from three sources, any of which may be missing:
// - logind's own session object on the system bus (its LockedHint, followed through
//   PropertiesChanged), found by XDG_SESSION_ID or else by Kestrow's process id;
// - ActiveChanged(b) of org.freedesktop.ScreenSaver and of org.gnome.ScreenSaver on the session bus.
// The screen counts as locked while any of them says so. Only the owners of those names are
// heard: any program on a bus may send a signal of the same name.
class DbusSessionLockWatch final : public QObject, public SessionLockWatch {
  Q_OBJECT

 public:
  struct Environment {
    QString sessionId;  // XDG_SESSION_ID; empty: found by the process id
    quint32 processId = 0;

    static Environment ofThisProcess();
  };

  DbusSessionLockWatch(QDBusConnection systemBus, QDBusConnection sessionBus, Environment environment,
                       QObject* parent = nullptr);

  // Starts listening and asks each source how things are; available() is known once all answered.
  // Called once.
  void start();

  std::optional<bool> available() const override { return _available; }
  bool locked() const override { return _logindLocked || _freedesktopActive || _gnomeActive; }
  [[nodiscard]] std::shared_ptr<void> onLockedChanged(std::function<void(bool locked)> listener) override {
    return _lockedListeners.add(std::move(listener));
  }
  [[nodiscard]] std::shared_ptr<void> onAvailabilityKnown(
      std::function<void(bool available)> listener) override {
    return _availability.add(std::move(listener));
  }

 private Q_SLOTS:
  // The whole messages: their arguments come from other programs and are checked.
  void _sessionPropertiesChanged(const QDBusMessage& message);
  void _freedesktopActiveChanged(const QDBusMessage& message);
  void _gnomeActiveChanged(const QDBusMessage& message);

 private:
  void _findSession();
  void _followSession(const QString& path);
  void _watchScreenSaver(const QString& service, const char* slot);
  void _sourceAnswered(bool found);
  void _set(bool& flag, bool value);

  QDBusConnection _systemBus;
  QDBusConnection _sessionBus;
  Environment _environment;
  std::optional<bool> _available;
  int _unanswered = 0;
  bool _anyFound = false;
  bool _logindLocked = false;
  bool _freedesktopActive = false;
  bool _gnomeActive = false;
  Listeners<bool> _lockedListeners;
  Listeners<bool> _availability;
};

}  // namespace kestrow::platform
