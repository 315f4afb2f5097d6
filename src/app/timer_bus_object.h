#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QString>
#include <QVariantMap>

#include <memory>

#include "features/timer/presentation/remote/timer_remote.h"
#include "platform/instance/single_instance.h"

namespace kestrow {

// The timer on the session bus, at the application's object (an adaptor of the instance): the interface
// io.github.kestrow.Kestrow.Timer with the timer's status as read-only properties (the words of
// RemoteStatus; a missing phase, index or end time reads as "", -1 and ""), PropertiesChanged with
// those that changed whenever the status changes, and the application's actions
// (org.freedesktop.Application.ActivateAction) carried out by the remote. docs/dbus.md describes
// it; the tests hold the two together.
class TimerBusObject final : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "io.github.kestrow.Kestrow.Timer")
  Q_PROPERTY(QString status READ status)
  Q_PROPERTY(QString phase READ phase)
  Q_PROPERTY(int phaseIndex READ phaseIndex)
  Q_PROPERTY(int phaseCount READ phaseCount)
  Q_PROPERTY(qlonglong remainingSeconds READ remainingSeconds)
  Q_PROPERTY(qlonglong phaseTotalSeconds READ phaseTotalSeconds)
  Q_PROPERTY(QString targetEndTime READ targetEndTime)

 public:
  static inline const QString interfaceName = QStringLiteral("io.github.kestrow.Kestrow.Timer");

  // Made on the instance's object, whose path it shares and whose life it lives; from then on the
  // instance's actions go to `remote`.
  TimerBusObject(std::shared_ptr<TimerRemote> remote, platform::SingleInstance& instance);

  QString status() const { return _shown.status; }
  QString phase() const { return _shown.phase.value_or(QString()); }
  int phaseIndex() const;
  int phaseCount() const;
  qlonglong remainingSeconds() const { return _shown.remainingSeconds; }
  qlonglong phaseTotalSeconds() const { return _shown.phaseTotalSeconds; }
  QString targetEndTime() const;

  // ISO 8601 with the local offset, "2026-12-16T10:25:00+01:00".
  static QString isoWithOffset(const platform::DateTime& instant);

 private:
  void _show(const RemoteStatus& status);
  QVariantMap _properties(bool withEndTime) const;

  std::shared_ptr<TimerRemote> _remote;
  RemoteStatus _shown;
  platform::Subscription _subscription;
  QDBusConnection _bus;
  QString _path;
};

}  // namespace kestrow
