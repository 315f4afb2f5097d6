#include "remote/status_follower.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

#include <algorithm>

#include "remote/bus_address.h"
#include "remote/command_line.h"
#include "remote/status_lines.h"

namespace kestrow {

StatusFollower::StatusFollower(QDBusConnection bus, std::FILE* out, bool json, bool wait, QObject* parent)
    : QObject(parent),
      _bus(std::move(bus)),
      _timerProxy(bus::service, bus::objectPath, _bus),
      _out(out),
      _json(json),
      _wait(wait) {
  _clock.start();
  _count.setSingleShot(true);
  _count.setTimerType(Qt::PreciseTimer);
  connect(&_count, &QTimer::timeout, this, [this] {
    if (!_print()) _finish(exitStatus::done);
  });
  _retry.setSingleShot(true);
  connect(&_retry, &QTimer::timeout, this, &StatusFollower::_read);
}

void StatusFollower::start() {
  // Listening first, so that nothing falls between the first reading and the signals. The name's
  // changes come from the bus and Kestrow's own signals from Kestrow, all through this one
  // connection, in the order the bus passed them on: a Quitting sent before the name was let go
  // always comes before the name's change.
  _bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
               QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), {bus::service}, QString(),
               this, SLOT(_ownerChanged(QString, QString, QString)));
  _bus.connect(bus::service, bus::objectPath, bus::propertiesInterface, QStringLiteral("PropertiesChanged"), this,
               SLOT(_changed(QDBusMessage)));
  connect(&_timerProxy, &TimerProxy::Quitting, this, &StatusFollower::_quitting);
  _read();
}

void StatusFollower::_read() {
  auto call = QDBusMessage::createMethodCall(bus::service, bus::objectPath, bus::propertiesInterface,
                                             QStringLiteral("GetAll"));
  call << bus::timerInterface;
  auto* watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call, 5000), this);
  const unsigned reading = _reading;
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, reading](QDBusPendingCallWatcher* answered) { _answered(answered, reading); });
}

void StatusFollower::_answered(QDBusPendingCallWatcher* call, unsigned reading) {
  call->deleteLater();
  if (reading != _reading || _presence != Presence::reading) return;
  const QDBusMessage reply = call->reply();
  if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1) {
    const QVariantMap properties = propertiesOf(reply.arguments().front());
    _presence = Presence::following;
    _retryDelay = std::chrono::milliseconds(0);
    _timer = FollowedTimer();
    _timer.take(properties, _now());
    if (!_print()) _finish(exitStatus::done);
    return;
  }
  const QString error = reply.errorName();
  if (error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
      error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
    _gone(false);
    return;
  }
  // Someone holds the name but does not offer the timer yet (a Kestrow starting up), or did not
  // answer in time: asked again, less often the longer it takes, for as long as the name is held.
  _retryDelay = std::clamp(_retryDelay * 2, std::chrono::milliseconds(100), std::chrono::milliseconds(1000));
  _retry.start(_retryDelay);
}

void StatusFollower::_changed(const QDBusMessage& message) {
  // Before the timer is read its signals say nothing the reading will not; after Kestrow said it is
  // quitting, nothing it still says counts.
  if (_presence != Presence::following) return;
  const auto arguments = message.arguments();
  if (arguments.size() < 2 || arguments[0] != bus::timerInterface) return;
  _timer.take(propertiesOf(arguments[1]), _now());
  if (!_print()) _finish(exitStatus::done);
}

void StatusFollower::_quitting() {
  if (_presence == Presence::reading || _presence == Presence::following) _gone(true);
}

void StatusFollower::_ownerChanged(const QString& name, const QString& oldOwner, const QString& newOwner) {
  Q_UNUSED(oldOwner);
  if (name != bus::service || _status) return;
  ++_reading;
  _retry.stop();
  if (newOwner.isEmpty()) {
    if (_presence == Presence::quitting) {
      _presence = Presence::away;
    } else if (_presence != Presence::away) {
      _gone(false);
    }
    return;
  }
  // A Kestrow took the name: this one is followed from a new reading.
  _presence = Presence::reading;
  _retryDelay = std::chrono::milliseconds(0);
  _read();
}

void StatusFollower::_gone(bool clean) {
  ++_reading;
  _retry.stop();
  _count.stop();
  _presence = clean ? Presence::quitting : Presence::away;
  _timer = FollowedTimer();
  if (!_printLine(renderNotRunning(_json))) {
    _finish(exitStatus::done);
  } else if (!_wait) {
    _finish(clean ? exitStatus::done : exitStatus::notRunning);
  }
}

// Prints the timer as it stands now and sets the next count going.
bool StatusFollower::_print() {
  const auto now = _now();
  if (const auto next = _timer.nextCount(now)) {
    _count.start(*next - now);
  } else {
    _count.stop();
  }
  return _printLine(render(_timer.at(now), _json));
}

// Prints `line` unless it is what was printed last; false when the reader has gone away.
bool StatusFollower::_printLine(const std::string& line) {
  if (line == _last) return true;
  _last = line;
  return printLine(_out, line);
}

void StatusFollower::_finish(int status) {
  if (_status) return;
  _status = status;
  _retry.stop();
  _count.stop();
  Q_EMIT finished(status);
}

}  // namespace kestrow
