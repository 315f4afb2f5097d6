#include "remote/timer_bus_object.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>
#include <limits>

#include "core/utils/time_formatter.h"
#include "timer_adaptor.h"

namespace kestrow {
namespace {

int clampedToInt(std::int64_t value) {
  return static_cast<int>(
      std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

TimerBusObject::TimerBusObject(std::shared_ptr<TimerRemote> remote, platform::SingleInstance& instance,
                               std::function<std::int64_t()> elapsedMilliseconds)
    : QObject(&instance),
      _remote(std::move(remote)),
      _shown(_remote->status()),
      _object(instance),
      _bus(instance.bus()),
      _path(instance.objectPath()),
      _elapsedMilliseconds(std::move(elapsedMilliseconds)) {
  if (!_elapsedMilliseconds) {
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    _elapsedMilliseconds = [clock] { return clock->elapsed(); };
  }
  // A session taken up paused for absence is shown so from the first read.
  if (_shown.awaySince) _awaySince = isoWithOffset(*_shown.awaySince);
  // The adaptor offers the interface at the instance's path from now on, answering with what
  // this object keeps on the instance.
  _keep(_properties(true));
  new TimerAdaptor(&instance);
  // Whoever reads the properties now counts from what they read.
  _signalledRemaining = _shown.remainingSeconds;
  _signalledAt = _elapsedMilliseconds();
  _subscription = _remote->watch([this](const RemoteStatus& status) { _show(status); });
  if (auto* application = QCoreApplication::instance()) {
    connect(application, &QCoreApplication::aboutToQuit, this, &TimerBusObject::sayQuitting);
  }
  std::weak_ptr<TimerRemote> weakRemote = _remote;
  instance.setActionHandler(
      [weakRemote](const QString& action,
                   const QVariantList& parameter) -> std::optional<platform::SingleInstance::ActionError> {
        const auto remote = weakRemote.lock();
        if (!remote) {
          return platform::SingleInstance::ActionError{QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                                       QStringLiteral("Kestrow is closing")};
        }
        const auto refusal = remote->act(action, parameter);
        if (!refusal) return std::nullopt;
        const bool bad = refusal->kind == TimerRemote::Refusal::Kind::badRequest;
        return platform::SingleInstance::ActionError{
            bad ? QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs")
                : QStringLiteral("io.github.kestrow.Kestrow.Error.NotPossible"),
            refusal->message};
      });
}

int TimerBusObject::phaseIndex() const { return _shown.phaseIndex ? clampedToInt(*_shown.phaseIndex) : -1; }

int TimerBusObject::phaseCount() const { return clampedToInt(_shown.phaseCount); }

QString TimerBusObject::targetEndTime() const {
  return _shown.targetEndTime ? isoWithOffset(*_shown.targetEndTime) : QString();
}

void TimerBusObject::sayQuitting() {
  if (_saidQuitting) return;
  _saidQuitting = true;
  // Sent here rather than emitted by the adaptor, which relays its signals through the bus's own
  // thread: the instance lets the name go at once after, from this thread, and Quitting must be
  // on the connection before that.
  _bus.send(QDBusMessage::createSignal(_path, interfaceName, QStringLiteral("Quitting")));
}

QString TimerBusObject::isoWithOffset(const platform::DateTime& instant) {
  // Whole seconds, rounded down: the local offset only ever changes on one.
  std::int64_t seconds = instant.microsecondsSinceEpoch / 1'000'000;
  if (instant.microsecondsSinceEpoch % 1'000'000 < 0) --seconds;
  const int offset = QDateTime::fromSecsSinceEpoch(seconds).offsetFromUtc();
  return QString::fromStdString(formatIsoWithOffset(instant, offset));
}

QVariantMap TimerBusObject::_properties(bool withEndTime) const {
  QVariantMap properties{{QStringLiteral("status"), status()},
                         {QStringLiteral("phase"), phase()},
                         {QStringLiteral("longBreak"), longBreak()},
                         {QStringLiteral("phaseIndex"), phaseIndex()},
                         {QStringLiteral("phaseCount"), phaseCount()},
                         {QStringLiteral("remainingSeconds"), remainingSeconds()},
                         {QStringLiteral("phaseTotalSeconds"), phaseTotalSeconds()},
                         {QStringLiteral("waiting"), waiting()},
                         {QStringLiteral("awayReason"), awayReason()},
                         {QStringLiteral("awaySince"), awaySince()}};
  if (withEndTime) properties.insert(QStringLiteral("targetEndTime"), targetEndTime());
  return properties;
}

void TimerBusObject::_keep(const QVariantMap& properties) {
  for (auto property = properties.begin(); property != properties.end(); ++property) {
    const QByteArray name = property.key().toLatin1();
    if (_object.property(name.constData()) != property.value()) {
      _object.setProperty(name.constData(), property.value());
    }
  }
}

std::int64_t TimerBusObject::_counted(std::int64_t now) const {
  if (_shown.status != QLatin1String("running")) return _signalledRemaining;
  // Never below one: a phase that runs out is followed by the next or the end, not shown at zero.
  const std::int64_t counted = _signalledRemaining - (now - _signalledAt + 500) / 1000;
  return std::max(counted, std::min<std::int64_t>(_signalledRemaining, 1));
}

void TimerBusObject::_show(const RemoteStatus& status) {
  // The end time's text needs the local time zone: it is made again only when the end moves, not
  // at every tick.
  const bool endMoved = status.targetEndTime != _shown.targetEndTime;
  QVariantMap before = _properties(endMoved);
  if (status.awaySince != _shown.awaySince) _awaySince = status.awaySince ? isoWithOffset(*status.awaySince) : QString();
  _shown = status;
  QVariantMap changed;
  const QVariantMap after = _properties(endMoved);
  _keep(after);
  for (auto entry = after.begin(); entry != after.end(); ++entry) {
    if (before.value(entry.key()) != entry.value()) changed.insert(entry.key(), entry.value());
  }
  const QString remaining = QStringLiteral("remainingSeconds");
  changed.remove(remaining);
  const std::int64_t now = _elapsedMilliseconds();
  if (changed.isEmpty() && status.remainingSeconds == _counted(now)) return;
  // Every signal carries the time left, so that listeners count on from a value read at that moment.
  changed.insert(remaining, after.value(remaining));
  _signalledRemaining = status.remainingSeconds;
  _signalledAt = now;
  auto signal = QDBusMessage::createSignal(_path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                           QStringLiteral("PropertiesChanged"));
  signal << interfaceName << changed << QStringList();
  _bus.send(signal);
}

}  // namespace kestrow
