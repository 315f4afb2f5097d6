#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

#include "platform/presence/idle_watch.h"

class QDBusPendingCall;

namespace kestrow::platform {

// IdleWatch where the desktop offers no idle monitor of its own but a screensaver on the session
// bus, org.freedesktop.ScreenSaver: the screensaver starting (ActiveChanged(true)) is the person
// leaving, and it ending (ActiveChanged(false)) is them back. The screensaver's own timeout
// decides when that is, not the threshold; how long there had been no input is what one
// GetSessionIdleTime call answers then (in seconds), or the threshold when it does not answer.
// The screensaver says ActiveChanged only when it changes, so nothing is asked on a schedule.
//
// Only the owner of org.freedesktop.ScreenSaver is heard: any program on the bus may send a
// signal of that name.
class DbusScreenSaverIdleWatch final : public QObject, public IdleWatch {
  Q_OBJECT

 public:
  static inline const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
  static inline const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");

  // Available when the screensaver's name has an owner on `sessionBus` now (the bus answers
  // that, not the screensaver).
  explicit DbusScreenSaverIdleWatch(QDBusConnection sessionBus, QObject* parent = nullptr);

  [[nodiscard]] bool available() const override { return _available; }
  void watch(std::chrono::milliseconds threshold, Away away, Back back) override;
  void stop() override;

 private Q_SLOTS:
  // The whole message: its argument comes from another program and is checked.
  void _activeChanged(const QDBusMessage& message);

 private:
  void _setActive(bool active);
  void _whenAnswered(const QDBusPendingCall& call, std::function<void(const QDBusMessage&)> then);

  QDBusConnection _bus;
  bool _available = false;
  std::chrono::milliseconds _threshold{0};
  Away _away;
  Back _back;
  bool _watching = false;
  bool _isAway = false;  // `away` was said (or is being said) and `back` is next
  bool _leaving = false;  // the screensaver started and its idle time is being asked
  bool _heardSinceWatch = false;
  quint64 _epoch = 0;  // each watch and stop; answers of an older one are dropped
};

}  // namespace kestrow::platform
