#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "platform/presence/idle_watch.h"

class QDBusPendingCall;
class QDBusServiceWatcher;

namespace kestrow::platform {

// IdleWatch on GNOME (X11 and Wayland alike), through the compositor's own idle monitor on the
// session bus, org.gnome.Mutter.IdleMonitor at /org/gnome/Mutter/IdleMonitor/Core: one idle
// watch of the threshold (Mutter fires it each time the person has been idle that long, until it
// is removed) and, while the person is away, one user-active watch (fired once, at the next
// input). Mutter sends WatchFired only at those moments, so nothing is asked on a schedule.
//
// Only WatchFired from the owner of org.gnome.Mutter.IdleMonitor is heard: any program on the bus
// may send a signal of that name. When gnome-shell restarts (its name gets a new owner) the
// watches it held are gone, and they are set again on the new one.
class DbusMutterIdleWatch final : public QObject, public IdleWatch {
  Q_OBJECT

 public:
  static inline const QString service = QStringLiteral("org.gnome.Mutter.IdleMonitor");
  static inline const QString path = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");

  // Available when the idle monitor's name has an owner on `sessionBus` now: the bus itself
  // answers that, so it never waits on Mutter.
  explicit DbusMutterIdleWatch(QDBusConnection sessionBus, QObject* parent = nullptr);
  ~DbusMutterIdleWatch() override;
  DbusMutterIdleWatch(const DbusMutterIdleWatch&) = delete;
  DbusMutterIdleWatch& operator=(const DbusMutterIdleWatch&) = delete;

  [[nodiscard]] bool available() const override { return _available; }
  void watch(std::chrono::milliseconds threshold, Away away, Back back) override;
  void stop() override;

 private Q_SLOTS:
  // The whole message: its argument comes from another program and is checked.
  void _watchFired(const QDBusMessage& message);

 private:
  enum class Presence {
    atDesk,
    leaving,  // the idle watch fired; away is said once Mutter says how long input has been missing
    away,
  };

  void _arm();
  void _addActiveWatch();
  void _fired(quint32 id);
  void _left(std::chrono::milliseconds idleFor);
  void _cameBack();
  void _removeWatches();
  void _remove(quint32 id);
  QDBusMessage _call(const QString& member) const;
  // Runs `then` with the reply unless the watch was replaced, stopped or re-armed meanwhile.
  void _whenAnswered(const QDBusPendingCall& call, std::function<void(const QDBusMessage&)> then);
  // Runs `then` with the id of a watch Mutter added; one added for an older epoch is removed.
  void _whenAdded(const QDBusPendingCall& call, std::function<void(quint32 id)> then);

  QDBusConnection _bus;
  bool _available = false;
  std::unique_ptr<QDBusServiceWatcher> _ownerWatcher;

  std::chrono::milliseconds _threshold{0};
  Away _away;
  Back _back;
  bool _watching = false;
  Presence _presence = Presence::atDesk;
  // Each watch, stop and re-arming starts a new epoch; answers of an older one are dropped.
  quint64 _epoch = 0;
  quint32 _idleId = 0;    // 0: none (Mutter's ids are greater than zero)
  quint32 _activeId = 0;  // 0: none
  bool _activeIdPending = false;
  bool _firedSinceArm = false;
  // WatchFired ids heard while the user-active watch's id was still on its way (at most a few).
  std::vector<quint32> _earlyFires;
};

}  // namespace kestrow::platform
