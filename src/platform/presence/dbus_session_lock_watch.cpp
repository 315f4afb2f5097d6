/*
 * Merges the lock state of three sources into one, and finds out whether there is a source at all.
 * start() sets all three going, and each path through a source ends in one _sourceAnswered call,
 * the last of which settles availability. Lock changes take another way: signals, and logind's
 * first reply, write one flag per source through _set, which tells listeners only when the merged
 * state changes.
 */
#include "platform/presence/dbus_session_lock_watch.h"

#include <QDBusObjectPath>

#include <unistd.h>

#include <optional>

#include "platform/bus/bus_answers.h"

namespace kestrow::platform {
namespace {

const QString logindService = QStringLiteral("org.freedesktop.login1");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString lockedHint = QStringLiteral("LockedHint");
const QString freedesktopScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString gnomeScreenSaver = QStringLiteral("org.gnome.ScreenSaver");

QDBusMessage busCall(const QString& member) {
  return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                        QStringLiteral("/org/freedesktop/DBus"),
                                        QStringLiteral("org.freedesktop.DBus"), member);
}

// The one boolean argument of ActiveChanged(b); nothing when the message is not that.
std::optional<bool> activeArgument(const QDBusMessage& message) {
  const QList<QVariant> arguments = message.arguments();
  if (arguments.size() != 1) return std::nullopt;
  return bus::boolean(arguments[0]);
}

}  // namespace

DbusSessionLockWatch::Environment DbusSessionLockWatch::Environment::ofThisProcess() {
  return {qEnvironmentVariable("XDG_SESSION_ID"), static_cast<quint32>(::getpid())};
}

DbusSessionLockWatch::DbusSessionLockWatch(QDBusConnection systemBus, QDBusConnection sessionBus,
                                           Environment environment, QObject* parent)
    : QObject(parent),
      _systemBus(std::move(systemBus)),
      _sessionBus(std::move(sessionBus)),
      _environment(std::move(environment)) {}

void DbusSessionLockWatch::start() {
  // Counted before any call goes out, so that no early answer decides alone.
  _unanswered = 3;
  _findSession();
  // SLOT() makes a string that Qt looks up at run time, so a renamed slot must be renamed here
  // too.
  _watchScreenSaver(freedesktopScreenSaver, SLOT(_freedesktopActiveChanged(QDBusMessage)));
  _watchScreenSaver(gnomeScreenSaver, SLOT(_gnomeActiveChanged(QDBusMessage)));
}

void DbusSessionLockWatch::_findSession() {
  // A missing bus answers at once: with neither connected, the count runs from 3 to 0 and
  // availability is settled as false before start() returns.
  if (!_systemBus.isConnected()) {
    _sourceAnswered(false);
    return;
  }
  auto call = QDBusMessage::createMethodCall(
      logindService, QStringLiteral("/org/freedesktop/login1"),
      QStringLiteral("org.freedesktop.login1.Manager"),
      _environment.sessionId.isEmpty() ? QStringLiteral("GetSessionByPID") : QStringLiteral("GetSession"));
  if (_environment.sessionId.isEmpty()) {
    // Goes out as a D-Bus uint32, the type GetSessionByPID takes.
    call << _environment.processId;
  } else {
    call << _environment.sessionId;
  }
  bus::whenAnswered(_systemBus.asyncCall(call), this, [this](const QDBusMessage& reply) {
    const QList<QVariant> arguments = reply.arguments();
    if (reply.type() != QDBusMessage::ReplyMessage || arguments.size() != 1 ||
        arguments[0].metaType() != QMetaType::fromType<QDBusObjectPath>()) {
      // No logind, or no session of ours in it (a process outside any session).
      _sourceAnswered(false);
      return;
    }
    _followSession(arguments[0].value<QDBusObjectPath>().path());
  });
}

void DbusSessionLockWatch::_followSession(const QString& path) {
  // Listening before asking: a change between the two is heard, not lost.
  _systemBus.connect(logindService, path, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                     SLOT(_sessionPropertiesChanged(QDBusMessage)));
  auto get = QDBusMessage::createMethodCall(logindService, path, propertiesInterface, QStringLiteral("Get"));
  get << sessionInterface << lockedHint;
  bus::whenAnswered(_systemBus.asyncCall(get), this, [this](const QDBusMessage& reply) {
    const auto value = reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1
                           ? bus::boolean(reply.arguments()[0])
                           : std::nullopt;
    // A logind too old to have the hint never tells of the lock.
    if (value) _set(_logindLocked, *value);
    // A hint of false still counts as found, since the question is whether it can be read. The
    // flag is set first, so availability listeners already see the right locked().
    _sourceAnswered(value.has_value());
  });
}

void DbusSessionLockWatch::_watchScreenSaver(const QString& service, const char* slot) {
  if (!_sessionBus.isConnected()) {
    _sourceAnswered(false);
    return;
  }
  // Naming the service matches the signal to the name's owner: Qt follows who owns it and drops
  // the same signal from anyone else. Any path: KDE sends it on two, GNOME on its own.
  _sessionBus.connect(service, QString(), service, QStringLiteral("ActiveChanged"), this, slot);
  // The reply decides only availability. The signal stays connected without an owner, so a
  // screensaver started later can still change its flag.
  auto call = busCall(QStringLiteral("NameHasOwner"));
  call << service;
  bus::whenAnswered(_sessionBus.asyncCall(call), this, [this](const QDBusMessage& reply) {
    // The type is checked because an error reply can carry its text as the one argument, and
    // toBool() is true for most strings.
    const bool owned = reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1 &&
                       reply.arguments()[0].toBool();
    _sourceAnswered(owned);
  });
}

void DbusSessionLockWatch::_sessionPropertiesChanged(const QDBusMessage& message) {
  if (const auto value = bus::changedBoolean(message, sessionInterface, lockedHint)) {
    _set(_logindLocked, *value);
  }
}

// Each screensaver has its own slot and flag, so one saying false does not undo the other's true.
void DbusSessionLockWatch::_freedesktopActiveChanged(const QDBusMessage& message) {
  if (const auto active = activeArgument(message)) _set(_freedesktopActive, *active);
}

void DbusSessionLockWatch::_gnomeActiveChanged(const QDBusMessage& message) {
  if (const auto active = activeArgument(message)) _set(_gnomeActive, *active);
}

void DbusSessionLockWatch::_sourceAnswered(bool found) {
  _anyFound = _anyFound || found;
  // Tests whether _available holds a value, not whether it is true. Answers of false, true, false
  // count down 2, 1, 0, and the last one makes it true.
  if (--_unanswered > 0 || _available) return;
  _available = _anyFound;
  _availability.notify(_anyFound);
}

// Compares the merged state before and after the write. If logind and then a screensaver say true,
// only the first notifies; when logind says false the screen still counts as locked, and the
// screensaver's false then notifies the unlock.
void DbusSessionLockWatch::_set(bool& flag, bool value) {
  const bool before = locked();
  flag = value;
  if (locked() != before) _lockedListeners.notify(locked());
}

}  // namespace kestrow::platform
