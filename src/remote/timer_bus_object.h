#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>

#include "features/timer/presentation/remote/timer_remote.h"
#include "remote/bus_address.h"
#include "platform/instance/single_instance.h"

namespace kestrow {

// The timer on the session bus, at the application's object (an adaptor of the instance): the interface
// io.github.kestrow.Kestrow.Timer with the timer's status as read-only properties (the words of
// RemoteStatus; a missing phase, index or end time reads as "", -1 and ""), PropertiesChanged with
// those that changed, and the application's actions (org.freedesktop.Application.ActivateAction)
// carried out by the remote. docs/dbus.md describes it; the tests hold the two together.
//
// remainingSeconds is not signalled at every tick: that would wake every listener, and Kestrow's own
// bus thread, each second a session runs. While running it counts down one a second from the value
// last signalled, so listeners count it themselves; it is signalled with every other change, and
// whenever the timer departs from that count (the machine slept, a tick came late).
//
// Quitting, a signal without arguments, comes as Kestrow quits cleanly, before its name goes.
class TimerBusObject final : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "io.github.kestrow.Kestrow.Timer")
  // Written out so that remainingSeconds can say that its changes are not all signalled.
  Q_CLASSINFO(
      "D-Bus Introspection",
      "  <interface name=\"io.github.kestrow.Kestrow.Timer\">\n"
      "    <property name=\"status\" type=\"s\" access=\"read\"/>\n"
      "    <property name=\"phase\" type=\"s\" access=\"read\"/>\n"
      "    <property name=\"phaseIndex\" type=\"i\" access=\"read\"/>\n"
      "    <property name=\"phaseCount\" type=\"i\" access=\"read\"/>\n"
      "    <property name=\"remainingSeconds\" type=\"x\" access=\"read\">\n"
      "      <annotation name=\"org.freedesktop.DBus.Property.EmitsChangedSignal\" value=\"false\"/>\n"
      "    </property>\n"
      "    <property name=\"phaseTotalSeconds\" type=\"x\" access=\"read\"/>\n"
      "    <property name=\"targetEndTime\" type=\"s\" access=\"read\"/>\n"
      "    <signal name=\"Quitting\"/>\n"
      "  </interface>\n")
  Q_PROPERTY(QString status READ status)
  Q_PROPERTY(QString phase READ phase)
  Q_PROPERTY(int phaseIndex READ phaseIndex)
  Q_PROPERTY(int phaseCount READ phaseCount)
  Q_PROPERTY(qlonglong remainingSeconds READ remainingSeconds)
  Q_PROPERTY(qlonglong phaseTotalSeconds READ phaseTotalSeconds)
  Q_PROPERTY(QString targetEndTime READ targetEndTime)

 public:
  static inline const QString interfaceName = bus::timerInterface;

  // Made on the instance's object, whose path it shares and whose life it lives; from then on the
  // instance's actions go to `remote`. `elapsedMilliseconds` is the monotonic clock the count of
  // remainingSeconds is kept on, a steady one unless replaced.
  TimerBusObject(std::shared_ptr<TimerRemote> remote, platform::SingleInstance& instance,
                 std::function<std::int64_t()> elapsedMilliseconds = {});

  QString status() const { return _shown.status; }
  QString phase() const { return _shown.phase.value_or(QString()); }
  int phaseIndex() const;
  int phaseCount() const;
  qlonglong remainingSeconds() const { return _shown.remainingSeconds; }
  qlonglong phaseTotalSeconds() const { return _shown.phaseTotalSeconds; }
  QString targetEndTime() const;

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

  std::shared_ptr<TimerRemote> _remote;
  RemoteStatus _shown;
  platform::Subscription _subscription;
  QDBusConnection _bus;
  QString _path;
  std::function<std::int64_t()> _elapsedMilliseconds;
  std::int64_t _signalledRemaining;
  std::int64_t _signalledAt;
  bool _saidQuitting = false;
};

}  // namespace kestrow
