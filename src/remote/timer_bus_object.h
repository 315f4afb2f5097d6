#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>

#include "features/timer/presentation/remote/timer_remote.h"
#include "platform/instance/single_instance.h"
#include "remote/bus_address.h"

namespace kestrow {

// The timer on the session bus, at the application's object (beside the instance's own
// interface): io.github.kestrow.Kestrow.Timer, as io.github.kestrow.Kestrow.Timer.xml writes it,
// offered through the adaptor generated from that file. Its read-only properties are the timer's
// status (the words of RemoteStatus; a missing phase, index or end time reads as "", -1 and
// ""), PropertiesChanged says those that changed, and the application's actions
// (org.freedesktop.Application.ActivateAction) are carried out by the remote. docs/dbus.md
// describes it; the tests hold the three together.
//
// The generated adaptor reads each property from the object it is made on, the instance's; this
// object keeps them there, as the instance's dynamic properties, at every change of the timer.
//
// remainingSeconds is not signalled at every tick: that would wake every listener, and Kestrow's own
// bus thread, each second a session runs. While running it counts down one a second from the value
// last signalled, so listeners count it themselves; it is signalled with every other change, and
// whenever the timer departs from that count (the machine slept, a tick came late).
//
// Quitting, a signal without arguments, comes as Kestrow quits cleanly, before its name goes.
class TimerBusObject final : public QObject {
 public:
  static inline const QString interfaceName = bus::timerInterface;

  // Made on the instance's object, whose path it shares and whose life it lives; from then on the
  // instance's actions go to `remote`. `elapsedMilliseconds` is the monotonic clock the count of
  // remainingSeconds is kept on, a steady one unless replaced.
  TimerBusObject(std::shared_ptr<TimerRemote> remote, platform::SingleInstance& instance,
                 std::function<std::int64_t()> elapsedMilliseconds = {});

  QString status() const { return _shown.status; }
  QString phase() const { return _shown.phase.value_or(QString()); }
  bool longBreak() const { return _shown.longBreak; }
  int phaseIndex() const;
  int phaseCount() const;
  qlonglong remainingSeconds() const { return _shown.remainingSeconds; }
  qlonglong phaseTotalSeconds() const { return _shown.phaseTotalSeconds; }
  QString targetEndTime() const;
  bool waiting() const { return _shown.waiting; }
  // Why the timer paused the focus phase itself ("idle", "locked", "asleep"), and since when; ""
  // when it did not.
  QString awayReason() const { return _shown.awayReason.value_or(QString()); }
  QString awaySince() const { return _awaySince; }

  // Says on the bus, with the signal Quitting, that Kestrow is quitting as it was asked to (Ctrl+Q,
  // the menu's Quit, SIGTERM): done as the event loop ends, before the name is let go, so that a
  // follower tells such a quit from a name that vanished (a kill, a crash). Said once.
  void sayQuitting();

  // ISO 8601 with the local offset, "2026-12-16T10:25:00+01:00".
  static QString isoWithOffset(const platform::DateTime& instant);

 private:
  void _show(const RemoteStatus& status);
  QVariantMap _properties(bool withEndTime) const;
  // remainingSeconds as listeners count it at `now`: one a second off the value last signalled
  // while running (to the nearest whole second, down to one), that value otherwise.
  std::int64_t _counted(std::int64_t now) const;

  // Sets the properties the adaptor answers with.
  void _keep(const QVariantMap& properties);

  std::shared_ptr<TimerRemote> _remote;
  RemoteStatus _shown;
  QObject& _object;
  platform::Subscription _subscription;
  QDBusConnection _bus;
  QString _path;
  std::function<std::int64_t()> _elapsedMilliseconds;
  std::int64_t _signalledRemaining;
  std::int64_t _signalledAt;
  bool _saidQuitting = false;
  // awaySince's text, made when the absence's start changes (it needs the local time zone).
  QString _awaySince;
};

}  // namespace kestrow
