/*
 * Carries out one command against the running Kestrow over the session bus and turns the outcome
 * into an exit status. runCommand reads the timer's properties and prints them, hands over to a
 * StatusFollower, or sends a named action through act. Only the start command may launch Kestrow,
 * and it then waits with TimerAwaiter until the timer answers before sending its action. Replies
 * are waited for in event loops, so the Qt application object must exist first.
 */
#include "remote/bus_client.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QTimer>

#include <chrono>

#include "remote/bus_address.h"
#include "remote/status_follower.h"
#include "remote/status_lines.h"

namespace kestrow {
namespace {

// The answer to `call`, waited for in an event loop of its own, so that what this process
// itself offers on the bus meanwhile is still answered.
QDBusMessage answer(QDBusConnection& bus, const QDBusMessage& call, int timeoutMilliseconds) {
  QDBusPendingCallWatcher pending(bus.asyncCall(call, timeoutMilliseconds));
  // The loop has no timer of its own: the timeout given to asyncCall ends the wait, with an error
  // message as the reply. A call that has already finished needs no loop.
  if (!pending.isFinished()) {
    QEventLoop loop;
    QObject::connect(&pending, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return pending.reply();
}

// The timer's properties as Kestrow offers them, or nothing when they cannot be read; `error`
// then holds the bus's error name.
std::optional<QVariantMap> readTimer(QDBusConnection& bus, QString* error = nullptr) {
  auto call = QDBusMessage::createMethodCall(bus::service, bus::objectPath, bus::propertiesInterface,
                                             QStringLiteral("GetAll"));
  call << bus::timerInterface;
  const QDBusMessage reply = answer(bus, call, 5000);
  // GetAll answers with exactly one argument, the property map. A normal reply of another shape
  // counts as a failure too, and the error name is then empty.
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
    if (error != nullptr) *error = reply.errorName();
    return std::nullopt;
  }
  return propertiesOf(reply.arguments().front());
}

// Tells only that the name is held, not that the timer is offered yet. Needs a connected bus,
// since interface() is null without one; runCommand checks that first.
bool isRunning(QDBusConnection& bus) {
  const auto reply = bus.interface()->isServiceRegistered(bus::service);
  return reply.isValid() && reply.value();
}

int act(QDBusConnection& bus, const QString& action, const QVariantList& parameter, std::FILE* err) {
  auto call = QDBusMessage::createMethodCall(bus::service, bus::objectPath, bus::applicationInterface,
                                             QStringLiteral("ActivateAction"));
  // `parameter` travels as one array argument holding no element or a single one; the empty map is
  // the platform data.
  call << action << QVariant::fromValue(parameter) << QVariantMap();
  const QDBusMessage reply = answer(bus, call, 10000);
  if (reply.type() == QDBusMessage::ReplyMessage) return exitStatus::done;
  const QString name = reply.errorName();
  // Kestrow can quit between the caller's check and this call, so a missing owner is still told
  // apart from an action that failed.
  if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
      name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
    std::fprintf(err, "kestrow: Kestrow is not running\n");
    return exitStatus::notRunning;
  }
  std::fprintf(err, "kestrow: %s\n", qUtf8Printable(reply.errorMessage().left(300)));
  return name == QLatin1String("org.freedesktop.DBus.Error.InvalidArgs") ? exitStatus::badUsage
                                                                         : exitStatus::failed;
}

// Waits for a Kestrow to offer its timer, for at most `limit`, without holding up the event
// loop. Made before the first time the timer is asked for: the bus's NameOwnerChanged for the
// name is listened to from then on, so a Kestrow that takes the name after that first question
// is heard, however soon after. A Kestrow that holds the name but is still starting up (its timer
// not offered yet) is asked again every tenth of a second; nothing else wakes the wait.
class TimerAwaiter final {
 public:
  explicit TimerAwaiter(QDBusConnection bus)
      : _bus(std::move(bus)), _names(bus::service, _bus, QDBusServiceWatcher::WatchForRegistration) {}

  // True once a GetAll succeeds, false when `limit` runs out first; the loop's exit code, 1 or 0,
  // carries which.
  bool await(std::chrono::milliseconds limit) {
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&loop] { loop.exit(0); });
    QTimer again;
    again.setSingleShot(true);
    const auto ask = [this, &loop, &again] {
      auto call = QDBusMessage::createMethodCall(bus::service, bus::objectPath, bus::propertiesInterface,
                                                 QStringLiteral("GetAll"));
      call << bus::timerInterface;
      // The loop owns the watcher, so a question still open when the wait ends is dropped with it,
      // and its handler cannot run on the locals it captures.
      auto* answer = new QDBusPendingCallWatcher(_bus.asyncCall(call, 5000), &loop);
      QObject::connect(answer, &QDBusPendingCallWatcher::finished, &loop,
                       [&loop, &again](QDBusPendingCallWatcher* answered) {
                         answered->deleteLater();
                         const QDBusMessage reply = answered->reply();
                         if (reply.type() == QDBusMessage::ReplyMessage) {
                           loop.exit(1);
                           return;
                         }
                         // Nobody holds the name: the bus says when someone takes it.
                         const QString error = reply.errorName();
                         if (error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
                             error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
                           return;
                         }
                         // A name registered while a question is open can leave several in flight.
                         // They share this one timer, and a retry already set keeps its time
                         // instead of being pushed back.
                         if (!again.isActive()) again.start(std::chrono::milliseconds(100));
                       });
    };
    QObject::connect(&again, &QTimer::timeout, &loop, ask);
    QObject::connect(&_names, &QDBusServiceWatcher::serviceRegistered, &loop, ask);
    deadline.start(limit);
    ask();
    return loop.exec() == 1;
  }

 private:
  // Must stay declared before `_names`, whose construction uses it.
  QDBusConnection _bus;
  QDBusServiceWatcher _names;
};

}  // namespace

int runCommand(const Command& command, QDBusConnection bus, std::FILE* out, std::FILE* err,
               const std::function<std::optional<QString>()>& launch) {
  using Kind = Command::Kind;
  if (!bus.isConnected()) {
    std::fprintf(err, "kestrow: no session bus, so no Kestrow to reach\n");
    // Without a bus, start has failed at its task, while for other commands it means the same as
    // no Kestrow running.
    return command.kind == Kind::start ? exitStatus::failed : exitStatus::notRunning;
  }
  switch (command.kind) {
    case Kind::openWindow:
    case Kind::help:
    case Kind::version:
    case Kind::history:
      return exitStatus::done;
    case Kind::status: {
      if (command.follow) {
        StatusFollower follower(bus, out, command.json, command.wait);
        QObject::connect(&follower, &StatusFollower::finished, [](int status) { QCoreApplication::exit(status); });
        follower.start();
        // start() may already have settled the status. An exit asked for before exec() has no
        // effect, so entering the loop then could wait for an end that has passed.
        return follower.status() ? *follower.status() : QCoreApplication::exec();
      }
      const auto properties = readTimer(bus);
      if (!properties) {
        std::fprintf(err, "kestrow: Kestrow is not running\n");
        return exitStatus::notRunning;
      }
      return printLine(out, render(*properties, command.json)) ? exitStatus::done : exitStatus::failed;
    }
    case Kind::start: {
      TimerAwaiter awaiter(bus);
      // If the timer answers, the action is sent at once. If only the name is held, Kestrow is
      // still starting and is waited for without a second launch. The 30 seconds count from after
      // launch() returns, which gives a message only on failure.
      if (!readTimer(bus)) {
        if (!isRunning(bus)) {
          if (const auto failure = launch()) {
            std::fprintf(err, "kestrow: %s\n", qUtf8Printable(*failure));
            return exitStatus::failed;
          }
        }
        if (!awaiter.await(std::chrono::seconds(30))) {
          std::fprintf(err, "kestrow: Kestrow did not come up on the session bus within 30 seconds\n");
          return exitStatus::failed;
        }
      }
      // Only options that were given are sent: 25 minutes alone makes a parameter of one map with
      // minutes = 25, and none at all leaves the list empty.
      QVariantMap options;
      if (command.minutes) options.insert(QStringLiteral("minutes"), static_cast<int>(*command.minutes));
      if (command.skipBreaks) options.insert(QStringLiteral("skipBreaks"), true);
      QVariantList parameter;
      if (!options.isEmpty()) parameter.append(QVariant(options));
      return act(bus, QStringLiteral("start"), parameter, err);
    }
    case Kind::pause:
    case Kind::resume:
    case Kind::toggle:
    case Kind::stop:
    case Kind::skip:
    case Kind::extend: {
      if (!isRunning(bus)) {
        std::fprintf(err, "kestrow: Kestrow is not running\n");
        return exitStatus::notRunning;
      }
      // The last branch stands for stop, so a kind added to the labels above but not here would be
      // sent as "stop".
      const QString action = command.kind == Kind::pause    ? QStringLiteral("pause")
                             : command.kind == Kind::resume ? QStringLiteral("resume")
                             : command.kind == Kind::toggle ? QStringLiteral("toggle")
                             : command.kind == Kind::skip   ? QStringLiteral("skip")
                             : command.kind == Kind::extend ? QStringLiteral("extend")
                                                            : QStringLiteral("stop");
      QVariantList parameter;
      // Minutes count only for extend; without them the list stays empty and the running Kestrow
      // gets no length.
      if (command.kind == Kind::extend && command.minutes) {
        parameter.append(QVariantMap{{QStringLiteral("minutes"), static_cast<int>(*command.minutes)}});
      }
      return act(bus, action, parameter, err);
    }
  }
  return exitStatus::failed;
}

}  // namespace kestrow
