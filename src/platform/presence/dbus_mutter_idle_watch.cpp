#include "platform/presence/dbus_mutter_idle_watch.h"

#include <QDBusServiceWatcher>

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/bus/bus_answers.h"

namespace kestrow::platform {
namespace {

const QString monitorInterface = QStringLiteral("org.gnome.Mutter.IdleMonitor");

}  // namespace

DbusMutterIdleWatch::DbusMutterIdleWatch(QDBusConnection sessionBus, QObject* parent)
    : QObject(parent), _bus(std::move(sessionBus)) {
  _available = bus::hasOwner(_bus, service);
  if (!_available) return;
  // Naming the service matches the signal to the name's owner: Qt follows who owns it and drops
  // the same signal from anyone else.
  _bus.connect(service, path, monitorInterface, QStringLiteral("WatchFired"), this,
               SLOT(_watchFired(QDBusMessage)));
  _ownerWatcher =
      std::make_unique<QDBusServiceWatcher>(service, _bus, QDBusServiceWatcher::WatchForOwnerChange);
  connect(_ownerWatcher.get(), &QDBusServiceWatcher::serviceOwnerChanged, this,
          [this](const QString&, const QString&, const QString& newOwner) {
            // The old owner's watches went with it; a new one knows none of ours.
            ++_epoch;
            _idleId = 0;
            _activeId = 0;
            _activeIdPending = false;
            _earlyFires.clear();
            if (!_watching || newOwner.isEmpty()) return;
            if (_presence == Presence::leaving) {
              // Its answer of how long went with the old owner.
              const quint64 epoch = _epoch;
              _left(_threshold);
              if (epoch != _epoch || !_watching) return;
            }
            _arm();
          });
}

DbusMutterIdleWatch::~DbusMutterIdleWatch() { stop(); }

void DbusMutterIdleWatch::watch(std::chrono::milliseconds threshold, Away away, Back back) {
  stop();
  if (!_available || threshold.count() <= 0) return;
  _threshold = threshold;
  _away = std::move(away);
  _back = std::move(back);
  _watching = true;
  _presence = Presence::atDesk;
  _arm();
}

void DbusMutterIdleWatch::stop() {
  ++_epoch;
  _removeWatches();
  _watching = false;
  _presence = Presence::atDesk;
  _away = nullptr;
  _back = nullptr;
}

void DbusMutterIdleWatch::_arm() {
  _firedSinceArm = false;
  auto add = _call(QStringLiteral("AddIdleWatch"));
  // The interval is a uint64 of milliseconds; the threshold is positive here.
  add << static_cast<qulonglong>(_threshold.count());
  _whenAdded(_bus.asyncCall(add), [this](quint32 id) {
    _idleId = id;
    if (_firedSinceArm || _presence != Presence::atDesk) return;
    // Someone idle for longer already may never get a fire of the new watch until the next
    // input: Mutter is asked once how long it has been.
    _whenAnswered(_bus.asyncCall(_call(QStringLiteral("GetIdletime"))), [this](const QDBusMessage& idle) {
      const auto ms = bus::soleArgument<qulonglong>(idle);
      if (!ms || _firedSinceArm || _presence != Presence::atDesk) return;
      if (*ms >= static_cast<qulonglong>(_threshold.count())) _fired(_idleId);
    });
  });
  if (_presence != Presence::atDesk) _addActiveWatch();
}

void DbusMutterIdleWatch::_addActiveWatch() {
  _activeId = 0;
  _activeIdPending = true;
  _earlyFires.clear();
  _whenAdded(_bus.asyncCall(_call(QStringLiteral("AddUserActiveWatch"))), [this](quint32 id) {
    _activeIdPending = false;
    const bool firedAlready = std::find(_earlyFires.cbegin(), _earlyFires.cend(), id) != _earlyFires.cend();
    _earlyFires.clear();
    _activeId = id;
    if (firedAlready) _fired(id);
  });
}

void DbusMutterIdleWatch::_watchFired(const QDBusMessage& message) {
  if (!_watching) return;
  if (const auto id = bus::soleArgument<uint>(message); id && *id != 0) _fired(*id);
}

void DbusMutterIdleWatch::_fired(quint32 id) {
  if (id == _idleId) {
    _firedSinceArm = true;
    if (_presence != Presence::atDesk) return;
    _presence = Presence::leaving;
    // The user-active watch first: input from here on ends the absence, even before the away
    // has been said.
    _addActiveWatch();
    _whenAnswered(_bus.asyncCall(_call(QStringLiteral("GetIdletime"))), [this](const QDBusMessage& reply) {
      if (_presence != Presence::leaving) return;
      const auto ms = bus::soleArgument<qulonglong>(reply);
      const auto threshold = static_cast<qulonglong>(_threshold.count());
      // Clamped: a reply beyond what milliseconds hold stays defined.
      const auto idle = std::min<qulonglong>(std::max(ms.value_or(threshold), threshold),
                                             static_cast<qulonglong>(std::numeric_limits<qint64>::max()));
      _left(std::chrono::milliseconds(static_cast<qint64>(idle)));
    });
    return;
  }
  if (id == _activeId) {
    _activeId = 0;
    if (_presence == Presence::atDesk) return;
    if (_presence == Presence::leaving) {
      // Back before Mutter said how long: the person left at the threshold.
      const quint64 epoch = _epoch;
      _left(_threshold);
      if (epoch != _epoch || !_watching) return;
    }
    _cameBack();
    return;
  }
  if (_activeIdPending && _earlyFires.size() < 8) _earlyFires.push_back(id);
}

void DbusMutterIdleWatch::_left(std::chrono::milliseconds idleFor) {
  _presence = Presence::away;
  // A copy: the callback may replace or stop the watch, which drops the stored one.
  const Away away = _away;
  if (away) away(idleFor);
}

void DbusMutterIdleWatch::_cameBack() {
  _presence = Presence::atDesk;
  const Back back = _back;
  if (back) back();
}

void DbusMutterIdleWatch::_removeWatches() {
  for (quint32* id : {&_idleId, &_activeId}) {
    if (*id == 0) continue;
    _remove(*id);
    *id = 0;
  }
  // A watch whose id is still on its way is removed as it arrives.
  _activeIdPending = false;
  _earlyFires.clear();
}

void DbusMutterIdleWatch::_remove(quint32 id) {
  auto remove = _call(QStringLiteral("RemoveWatch"));
  remove << static_cast<uint>(id);
  _bus.asyncCall(remove);
}

QDBusMessage DbusMutterIdleWatch::_call(const QString& member) const {
  return QDBusMessage::createMethodCall(service, path, monitorInterface, member);
}

void DbusMutterIdleWatch::_whenAdded(const QDBusPendingCall& call, std::function<void(quint32 id)> then) {
  bus::whenAnswered(call, this, [this, epoch = _epoch, then = std::move(then)](const QDBusMessage& reply) {
    const auto id = bus::soleArgument<uint>(reply);
    if (!id || *id == 0) return;  // a monitor that refused: nothing will be said
    if (epoch != _epoch) {
      // Asked for by a watch that has been replaced or stopped since: Mutter would go on
      // firing it for nobody.
      _remove(*id);
      return;
    }
    then(*id);
  });
}

void DbusMutterIdleWatch::_whenAnswered(const QDBusPendingCall& call,
                                        std::function<void(const QDBusMessage&)> then) {
  bus::whenAnswered(call, this, [this, epoch = _epoch, then = std::move(then)](const QDBusMessage& reply) {
    if (epoch == _epoch) then(reply);
  });
}

}  // namespace kestrow::platform
