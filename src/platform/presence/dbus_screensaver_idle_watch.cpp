/*
 * Turns the screensaver's ActiveChanged signals, and one GetActive reply for the state at the
 * start, into alternating away and back callbacks. Both inputs meet in _setActive, which ignores
 * repeats and, on leaving, waits for the idle time before away is called. The replies to both
 * calls pass through _whenAnswered, which compares epochs, so an answer belonging to a replaced or
 * stopped watch has no effect.
 */
#include "platform/presence/dbus_screensaver_idle_watch.h"

#include <algorithm>
#include <utility>

#include "platform/bus/bus_answers.h"

namespace kestrow::platform {

DbusScreenSaverIdleWatch::DbusScreenSaverIdleWatch(QDBusConnection sessionBus, QObject* parent)
    : QObject(parent), _bus(std::move(sessionBus)) {
  _available = bus::hasOwner(_bus, service);
  if (!_available) return;
  // Naming the service matches the signal to the name's owner. Any path: KDE sends it on two.
  _bus.connect(service, QString(), service, QStringLiteral("ActiveChanged"), this,
               SLOT(_activeChanged(QDBusMessage)));
}

void DbusScreenSaverIdleWatch::watch(std::chrono::milliseconds threshold, Away away, Back back) {
  // Comes before the checks, so a threshold of zero still ends the earlier watch.
  stop();
  if (!_available || threshold.count() <= 0) return;
  _threshold = threshold;
  _away = std::move(away);
  _back = std::move(back);
  _watching = true;
  _heardSinceWatch = false;
  // A screensaver running already is someone away already.
  _whenAnswered(
      _bus.asyncCall(QDBusMessage::createMethodCall(service, path, service, QStringLiteral("GetActive"))),
      [this](const QDBusMessage& reply) {
        const auto active = bus::soleArgument<bool>(reply);
        if (active && *active && !_heardSinceWatch) _setActive(true);
      });
}

void DbusScreenSaverIdleWatch::stop() {
  // The signal stays connected after a stop: _watching silences it, while the new epoch silences
  // replies still on their way.
  ++_epoch;
  _watching = false;
  _isAway = false;
  _leaving = false;
  _away = nullptr;
  _back = nullptr;
}

void DbusScreenSaverIdleWatch::_activeChanged(const QDBusMessage& message) {
  if (!_watching) return;
  const auto active = bus::soleArgument<bool>(message);
  if (!active) return;
  _heardSinceWatch = true;
  _setActive(*active);
}

void DbusScreenSaverIdleWatch::_setActive(bool active) {
  // The same change can arrive on two paths; the second finds _isAway already changed and ends
  // here.
  if (active == _isAway) return;
  _isAway = active;
  if (active) {
    _leaving = true;
    _whenAnswered(_bus.asyncCall(QDBusMessage::createMethodCall(service, path, service,
                                                                QStringLiteral("GetSessionIdleTime"))),
                  [this](const QDBusMessage& reply) {
                    // A return meanwhile has already called away, within the same epoch.
                    if (!_leaving) return;
                    _leaving = false;
                    const auto seconds = bus::soleArgument<uint>(reply);
                    const Away away = _away;  // a copy: the callback may replace or stop the watch
                    // A reply of 300 gives 300000 ms.
                    if (away)
                      away(seconds ? std::chrono::milliseconds(std::chrono::seconds(*seconds)) : _threshold);
                  });
    return;
  }
  if (_leaving) {
    // Back before the screensaver said how long: away is said first, so the two still alternate.
    _leaving = false;
    const quint64 epoch = _epoch;
    const Away away = _away;
    if (away) away(_threshold);
    // If away started another watch, _back is now that watch's and must not be called before its
    // away.
    if (epoch != _epoch || !_watching) return;
  }
  const Back back = _back;
  if (back) back();
}

void DbusScreenSaverIdleWatch::_whenAnswered(const QDBusPendingCall& call,
                                             std::function<void(const QDBusMessage&)> then) {
  bus::whenAnswered(call, this, [this, epoch = _epoch, then = std::move(then)](const QDBusMessage& reply) {
    if (epoch == _epoch) then(reply);
  });
}

}  // namespace kestrow::platform
