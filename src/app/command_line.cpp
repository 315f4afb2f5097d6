/*
 * Turns the words after `kestrow` into a Command or a UsageError, and carries commands out against
 * a running Kestrow over the session bus, or against the history file. A single status and the
 * actions use blocking calls, while StatusFollower works through asynchronous calls and bus
 * signals and so needs the event loop. Both kinds of status go through the same rendering, so a
 * followed line has the form of a single reading. Outcomes come back as exit statuses, with
 * messages for people going to `err` and data to `out`.
 */
#include "app/command_line.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <string>

#include "app/app.h"
#include "app/followed_timer.h"
#include "app/timer_bus_object.h"
#include "features/history/data/repositories/history_repository_impl.h"
#include "features/history/domain/usecases/export_history.h"
#include "features/timer/presentation/remote/timer_remote.h"

namespace kestrow {
namespace {

const QString service = KestrowApp::applicationId;
// The copy is needed because replace() works in place; "io.github.kestrow.Kestrow" becomes
// "/io/github/kestrow/Kestrow".
const QString objectPath = QLatin1Char('/') + QString(KestrowApp::applicationId).replace(u'.', u'/');
const QString timerInterface = TimerBusObject::interfaceName;
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString commandWords = QStringLiteral("start, pause, resume, toggle, stop, status, history");

// A word as it may be shown back: at most 40 characters, anything unprintable as '?', so that a
// word typed or pasted by mistake cannot play tricks on the terminal.
QString shown(const QString& word) {
  QString result = word.left(40);
  for (QChar& c : result) {
    if (!c.isPrint()) c = u'?';
  }
  // Measured on the original word: one of 41 characters shows its first 40 and then the dots, one
  // of exactly 40 shows whole.
  if (word.size() > 40) result += QStringLiteral("...");
  return QLatin1Char('\'') + result + QLatin1Char('\'');
}

UsageError nothingAfter(const QString& command, const QString& word) {
  // Both texts go in through one arg() call, so a "%1" or "%2" typed inside the word is not taken
  // for a placeholder.
  return {QStringLiteral("'%1' takes nothing after it, not %2").arg(command, shown(word))};
}

UsageError badMinutes(const QString& word) {
  // The typed word goes in last: in a chain of arg() calls, a "%3" inside it would otherwise be
  // filled by a later one.
  return {QStringLiteral("MINUTES must be a whole number from %1 to %2, not %3")
              .arg(TimerRemote::minimumMinutes)
              .arg(TimerRemote::maximumMinutes)
              .arg(shown(word))};
}

// Digits only; nothing for anything else or for a number beyond 64 bits.
std::optional<std::int64_t> digits(const QString& word) {
  // The length limit keeps a huge word from being copied; it still lets leading zeros through, so
  // "0025" reads as 25.
  if (word.isEmpty() || word.size() > 30) return std::nullopt;
  std::string text;
  for (const QChar c : word) {
    // Compared with '0' and '9' rather than by isDigit(), which also accepts the digits of other
    // scripts; those would not survive the cast to char.
    if (c < u'0' || c > u'9') return std::nullopt;
    text += static_cast<char>(c.unicode());
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number such as 99999999999999999999 passes the digit check, but from_chars reports it as out
  // of range, so it comes back as nothing rather than wrapped.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The words may come in either order: "25 --skip-breaks" and "--skip-breaks 25" give the same
// command. Without a number `minutes` stays empty, which runCommand passes on by leaving the
// option out.
std::variant<Command, UsageError> parseStart(const QStringList& rest) {
  Command command{.kind = Command::Kind::start};
  for (const QString& word : rest) {
    if (word == QLatin1String("--skip-breaks")) {
      if (command.skipBreaks) return UsageError{QStringLiteral("'--skip-breaks' is given twice")};
      command.skipBreaks = true;
      continue;
    }
    // Words like "-5" and "-.5" are meant as numbers, so they fall through to the MINUTES message
    // instead of being called unknown options.
    const bool looksNumeric =
        !word.isEmpty() &&
        (word[0].isDigit() || (word.size() > 1 && word[0] == u'-' && (word[1].isDigit() || word[1] == u'.')));
    if (word.startsWith(u'-') && !looksNumeric) {
      return UsageError{
          QStringLiteral("unknown option %1 for 'start'; its option is --skip-breaks").arg(shown(word))};
    }
    // Checked before the value is read, so "start 25 900" complains about the second number and
    // not about its range.
    if (command.minutes) {
      return UsageError{QStringLiteral("'start' takes one MINUTES, not also %1").arg(shown(word))};
    }
    const auto minutes = digits(word);
    if (!minutes || *minutes < TimerRemote::minimumMinutes || *minutes > TimerRemote::maximumMinutes) {
      return badMinutes(word);
    }
    command.minutes = minutes;
  }
  return command;
}

// The flags may come in any order, which is why the rule tying --wait to --follow is checked only
// after the loop has seen every word.
std::variant<Command, UsageError> parseStatus(const QStringList& rest) {
  Command command{.kind = Command::Kind::status};
  for (const QString& word : rest) {
    // Points at the field the word switches on, so that the three flags share one check for being
    // given twice.
    bool* flag = word == QLatin1String("--json")     ? &command.json
                 : word == QLatin1String("--follow") ? &command.follow
                 : word == QLatin1String("--wait")   ? &command.wait
                                                     : nullptr;
    if (flag == nullptr) {
      return UsageError{
          QStringLiteral("unknown option %1 for 'status'; its options are --json, --follow and --wait")
              .arg(shown(word))};
    }
    if (*flag) return UsageError{QStringLiteral("%1 is given twice").arg(shown(word))};
    *flag = true;
  }
  // A single reading has nothing to wait for: it says at once that Kestrow is not running.
  if (command.wait && !command.follow) {
    return UsageError{QStringLiteral("'--wait' goes with '--follow': kestrow status --follow --wait")};
  }
  return command;
}

// `csv` stays local because CSV is what a Command with `json` unset already means; the flag is
// remembered only to refuse a second format.
std::variant<Command, UsageError> parseHistory(const QStringList& rest) {
  Command command{.kind = Command::Kind::history};
  bool csv = false;
  for (qsizetype i = 0; i < rest.size(); ++i) {
    const QString& word = rest[i];
    if (word == QLatin1String("--csv") || word == QLatin1String("--json")) {
      // This also catches the same format given twice, as in "--json --json".
      if (csv || command.json) return UsageError{QStringLiteral("give one of --csv and --json, not %1 as well").arg(shown(word))};
      (word == QLatin1String("--csv") ? csv : command.json) = true;
    } else if (word == QLatin1String("--since")) {
      if (command.since) return UsageError{QStringLiteral("'--since' is given twice")};
      // Must come before the ++i below, which would otherwise index past the end of the list.
      if (i + 1 == rest.size()) return UsageError{QStringLiteral("'--since' needs a day, as YYYY-MM-DD")};
      // The next word is taken as the day whatever it is, so "--since --json" is answered with
      // "'--json' is not a day".
      const QString& day = rest[++i];
      // Strictly four, two and two digits: a day typed otherwise is not guessed at.
      static const QRegularExpression form(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
      // The pattern checks only the form; fromString then checks the calendar. "2024-02-30"
      // matches the pattern but gives an invalid date, and is refused below.
      const QDate date = form.match(day).hasMatch() ? QDate::fromString(day, Qt::ISODate) : QDate();
      if (!date.isValid()) {
        return UsageError{QStringLiteral("%1 is not a day; '--since' takes one as YYYY-MM-DD").arg(shown(day))};
      }
      command.since = date;
    } else {
      return UsageError{
          QStringLiteral("unknown option %1 for 'history'; its options are --csv, --json and --since YYYY-MM-DD")
              .arg(shown(word))};
    }
  }
  return command;
}

// The timer's properties as Kestrow offers them, or nothing when they cannot be read; `error`
// then holds the bus's error name.
std::optional<QVariantMap> readTimer(QDBusConnection& bus, QString* error = nullptr) {
  auto call =
      QDBusMessage::createMethodCall(service, objectPath, propertiesInterface, QStringLiteral("GetAll"));
  call << timerInterface;
  // Blocks the caller for up to 5 s; StatusFollower::_read makes the same call without blocking.
  const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
    if (error != nullptr) *error = reply.errorName();
    return std::nullopt;
  }
  const QVariant value = reply.arguments().front();
  // Qt D-Bus hands over a map inside a QDBusArgument, still to be demarshalled, for which toMap()
  // would give an empty map.
  if (value.metaType() == QMetaType::fromType<QDBusArgument>()) return qdbus_cast<QVariantMap>(value);
  return value.toMap();
}

// Takes off the D-Bus variant wrapper if there is one; without this, the type check in text() and
// the conversion in number() would see the wrapper instead of the value.
QVariant plain(const QVariant& value) {
  return value.metaType() == QMetaType::fromType<QDBusVariant>() ? value.value<QDBusVariant>().variant()
                                                                 : value;
}

// A missing key and a value of another type both give an empty string, which the callers treat as
// no value.
QString text(const QVariantMap& properties, const char* key) {
  const QVariant value = plain(properties.value(QLatin1String(key)));
  return value.metaType() == QMetaType::fromType<QString>() ? value.toString() : QString();
}

// `otherwise` stands in for a missing key as well, since an invalid QVariant does not convert to a
// number.
std::int64_t number(const QVariantMap& properties, const char* key, std::int64_t otherwise) {
  const QVariant value = plain(properties.value(QLatin1String(key)));
  bool ok = false;
  const qlonglong result = value.toLongLong(&ok);
  return ok ? result : otherwise;
}

// Fills in what the properties lack, so that a partial map still renders: no status reads as
// "initial", no phase stays empty, and the counts and seconds fall to 0.
RemoteStatus statusOf(const QVariantMap& properties) {
  RemoteStatus status;
  status.status = text(properties, "status");
  if (status.status.isEmpty()) status.status = QStringLiteral("initial");
  if (const QString phase = text(properties, "phase"); !phase.isEmpty()) status.phase = phase;
  // The -1 lets a missing index and a negative one end the same way, with no phase index; 0 is a
  // real index and is kept.
  if (const auto index = number(properties, "phaseIndex", -1); index >= 0) status.phaseIndex = index;
  status.phaseCount = number(properties, "phaseCount", 0);
  status.remainingSeconds = number(properties, "remainingSeconds", 0);
  status.phaseTotalSeconds = number(properties, "phaseTotalSeconds", 0);
  return status;
}

std::string render(const QVariantMap& properties, bool json) {
  const RemoteStatus status = statusOf(properties);
  if (!json) return status.line().toStdString();
  // The ordered kind keeps the keys in the order they are set here; renderNotRunning sets the same
  // keys in the same order and has to be changed along with this.
  nlohmann::ordered_json object;
  object["status"] = status.status.toStdString();
  object["phase"] = status.phase ? nlohmann::ordered_json(status.phase->toStdString()) : nullptr;
  object["phaseIndex"] = status.phaseIndex ? nlohmann::ordered_json(*status.phaseIndex) : nullptr;
  object["phaseCount"] = status.phaseCount;
  object["remainingSeconds"] = status.remainingSeconds;
  object["phaseTotalSeconds"] = status.phaseTotalSeconds;
  const QString end = text(properties, "targetEndTime");
  object["targetEndTime"] =
      end.isEmpty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(end.toStdString());
  // The -1 keeps the object on one line, so a follower's reader gets one object per line. The
  // replace handler substitutes bytes that are not valid UTF-8, where the default would throw.
  return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// What a follower prints while no Kestrow holds the name: "not running", or the JSON object with
// the same keys as ever, its status "notRunning", so that a reader of either form need not tell
// a second kind of line apart.
std::string renderNotRunning(bool json) {
  if (!json) return "not running";
  nlohmann::ordered_json object;
  object["status"] = "notRunning";
  object["phase"] = nullptr;
  object["phaseIndex"] = nullptr;
  object["phaseCount"] = 0;
  object["remainingSeconds"] = 0;
  object["phaseTotalSeconds"] = 0;
  object["targetEndTime"] = nullptr;
  return object.dump();
}

// False when the reader has gone away.
bool printLine(std::FILE* out, const std::string& line) {
  std::fputs(line.c_str(), out);
  std::fputc('\n', out);
  // Flushed after each line, because output to a pipe is otherwise buffered in blocks and a
  // follower's reader would see its lines late and in batches.
  return std::fflush(out) == 0 && std::ferror(out) == 0;
}

// Asks only whether someone holds the name, so it is true already for a Kestrow that does not yet
// offer its timer, when readTimer still fails. A bus that gives no valid answer counts as not
// running.
bool isRunning(QDBusConnection& bus) {
  const auto reply = bus.interface()->isServiceRegistered(service);
  return reply.isValid() && reply.value();
}

int act(QDBusConnection& bus, const QString& action, const QVariantList& parameter, std::FILE* err) {
  auto call = QDBusMessage::createMethodCall(
      service, objectPath, QStringLiteral("org.freedesktop.Application"), QStringLiteral("ActivateAction"));
  // ActivateAction takes the action's name, a list holding the parameter if there is one, and a
  // map of platform data, left empty here.
  call << action << QVariant::fromValue(parameter) << QVariantMap();
  const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
  if (reply.type() == QDBusMessage::ReplyMessage) return exitStatus::done;
  const QString name = reply.errorName();
  // Callers look for Kestrow beforehand, but it may quit between that look and this call; the
  // outcome is then the same message and status as if it had not been there.
  if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
      name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
    std::fprintf(err, "kestrow: Kestrow is not running\n");
    return exitStatus::notRunning;
  }
  std::fprintf(err, "kestrow: %s\n", qUtf8Printable(reply.errorMessage().left(300)));
  // Arguments that Kestrow itself refuses give the same status as words refused by the parsers.
  return name == QLatin1String("org.freedesktop.DBus.Error.InvalidArgs") ? exitStatus::badUsage
                                                                         : exitStatus::failed;
}

// Waits until a Kestrow just opened offers its timer: at most 30 s.
bool awaitTimer(QDBusConnection& bus) {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 30000) {
    // Waits for the timer to be readable and not just for the name to be taken, since the action
    // that follows is sent right after this returns.
    if (readTimer(bus)) return true;
    // A refused call can come back at once, so without the pause the loop would flood the bus with
    // requests.
    QThread::msleep(100);
  }
  return false;
}

}  // namespace

StatusFollower::StatusFollower(QDBusConnection bus, std::FILE* out, bool json, bool wait, QObject* parent)
    : QObject(parent), _bus(std::move(bus)), _out(out), _json(json), _wait(wait) {
  _clock.start();
  // Single shot, because _print sets the next count itself after each line.
  _count.setSingleShot(true);
  // A coarse timer may be off by up to 5 percent of its interval, which would show in when the
  // counts appear.
  _count.setTimerType(Qt::PreciseTimer);
  connect(&_count, &QTimer::timeout, this, [this] {
    if (!_print()) _finish(exitStatus::done);
  });
  _retry.setSingleShot(true);
  connect(&_retry, &QTimer::timeout, this, &StatusFollower::_read);
}

// Returns before anything has been read: the answer and the signals arrive through the event loop.
void StatusFollower::start() {
  // Listening first, so that nothing falls between the first reading and the signals. The name's
  // changes come from the bus and Kestrow's own signals from Kestrow, all through this one
  // connection, in the order the bus passed them on: a Quitting sent before the name was let go
  // always comes before the name's change.
  _bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
               QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), {service}, QString(),
               this, SLOT(_ownerChanged(QString, QString, QString)));
  // These slots are named by string, so their signatures are matched at run time; renaming one or
  // changing its parameters breaks the following without a compile error.
  _bus.connect(service, objectPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
               SLOT(_changed(QDBusMessage)));
  _bus.connect(service, objectPath, timerInterface, QStringLiteral("Quitting"), this, SLOT(_quitting()));
  _read();
}

void StatusFollower::_read() {
  auto call =
      QDBusMessage::createMethodCall(service, objectPath, propertiesInterface, QStringLiteral("GetAll"));
  call << timerInterface;
  auto* watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call, 5000), this);
  // Each question remembers the number in force when it was asked. Whatever makes a pending answer
  // worthless raises `_reading`, and _answered drops answers with an older number.
  const unsigned reading = _reading;
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, reading](QDBusPendingCallWatcher* answered) { _answered(answered, reading); });
}

void StatusFollower::_answered(QDBusPendingCallWatcher* call, unsigned reading) {
  // Freed later because this runs inside the watcher's own signal, and ahead of the checks below
  // so that outdated answers are cleaned up too.
  call->deleteLater();
  // If question 4 is still open when the name changes hands, `_reading` becomes 5 and the late
  // answer, which describes the former owner, is ignored here.
  if (reading != _reading || _presence != Presence::reading) return;
  const QDBusMessage reply = call->reply();
  if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1) {
    const QVariant value = reply.arguments().front();
    const QVariantMap properties = value.metaType() == QMetaType::fromType<QDBusArgument>()
                                       ? qdbus_cast<QVariantMap>(value)
                                       : value.toMap();
    // From here on _changed accepts signals. The timer is made anew so that no value from an
    // earlier Kestrow shows through.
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
    // Nobody holds the name, and no goodbye was heard: without --wait this ends with the status
    // for not running.
    _gone(false);
    return;
  }
  // Someone holds the name but does not offer the timer yet (a Kestrow starting up), or did not
  // answer in time: asked again, less often the longer it takes, for as long as the name is held.
  _retryDelay = std::clamp(_retryDelay * 2, std::chrono::milliseconds(100), std::chrono::milliseconds(1000));
  // Starting from zero, the delays run 100, 200, 400, 800 and then 1000 ms; a successful reading
  // or a new owner of the name sets them back to zero.
  _retry.start(_retryDelay);
}

void StatusFollower::_changed(const QDBusMessage& message) {
  // Before the timer is read its signals say nothing the reading will not; after Kestrow said it is
  // quitting, nothing it still says counts.
  if (_presence != Presence::following) return;
  const auto arguments = message.arguments();
  // The first argument names the interface whose properties changed, and the same object may
  // report others; the second holds the new values.
  if (arguments.size() < 2 || arguments[0] != timerInterface) return;
  const QVariantMap changed = arguments[1].metaType() == QMetaType::fromType<QDBusArgument>()
                                  ? qdbus_cast<QVariantMap>(arguments[1])
                                  : arguments[1].toMap();
  // The signal carries only what changed, so it goes into the timer already held and not into a
  // fresh one as a full reading does.
  _timer.take(changed, _now());
  if (!_print()) _finish(exitStatus::done);
}

void StatusFollower::_quitting() {
  // Counts during a reading too, so a Kestrow that quits before its first answer still ends the
  // following with status 0. In the other two states the departure has already been dealt with.
  if (_presence == Presence::reading || _presence == Presence::following) _gone(true);
}

void StatusFollower::_ownerChanged(const QString& name, const QString& oldOwner, const QString& newOwner) {
  Q_UNUSED(oldOwner);
  // Once a final status is set, a name change must not start another reading.
  if (name != service || _status) return;
  // Raised for any change of owner, so an answer still on its way from the previous one is not
  // taken for the new one's.
  ++_reading;
  _retry.stop();
  if (newOwner.isEmpty()) {
    // The goodbye has already been printed and judged by _quitting; letting go of the name only
    // completes it. From any other state but away, the name was lost without a goodbye.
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
  // A handover straight from one owner to another also ends up here, so no "not running" line is
  // printed for it.
  _read();
}

// `clean` says whether Kestrow announced its end, which decides both the state and the exit
// status. Pending readings and counts are dropped first, so that nothing is printed about the
// departed timer afterwards.
void StatusFollower::_gone(bool clean) {
  ++_reading;
  _retry.stop();
  _count.stop();
  _presence = clean ? Presence::quitting : Presence::away;
  _timer = FollowedTimer();
  // A reader that has gone away ends the follower with status 0, even when Kestrow vanished.
  // Otherwise, with --wait, the follower simply stays, and the next change of the name's owner
  // wakes it through _ownerChanged.
  if (!_printLine(renderNotRunning(_json))) {
    _finish(exitStatus::done);
  } else if (!_wait) {
    _finish(clean ? exitStatus::done : exitStatus::notRunning);
  }
}

// Prints the timer as it stands now and sets the next count going.
bool StatusFollower::_print() {
  // Read once, so that the line printed and the next count are worked out from the same moment.
  const auto now = _now();
  if (const auto next = _timer.nextCount(now)) {
    // nextCount gives a point in time, hence the difference. Starting a timer that is already
    // running replaces its timeout, so a property change never leaves two counts pending.
    _count.start(*next - now);
  } else {
    _count.stop();
  }
  return _printLine(render(_timer.at(now), _json));
}

// Prints `line` unless it is what was printed last; false when the reader has gone away.
bool StatusFollower::_printLine(const std::string& line) {
  // Several changes can render to the same text, for instance when only a property the plain line
  // does not show has changed. While waiting, this also keeps repeated departures from printing
  // "not running" again.
  if (line == _last) return true;
  _last = line;
  return printLine(_out, line);
}

void StatusFollower::_finish(int status) {
  // The first status wins: later calls do nothing, so `finished` is emitted once at most.
  if (_status) return;
  _status = status;
  _retry.stop();
  _count.stop();
  Q_EMIT finished(status);
}

// A misspelt command such as "strat" counts as a command line too, so that parseCommandLine can
// refuse it by name. Words that begin with any other option do not.
bool isCommandLine(const QStringList& words) {
  if (words.isEmpty()) return false;
  const QString& first = words.front();
  return !first.startsWith(u'-') || first == QLatin1String("--help") || first == QLatin1String("-h") ||
         first == QLatin1String("--version");
}

std::variant<Command, UsageError> parseCommandLine(const QStringList& words) {
  if (words.isEmpty()) return Command{};
  const QString& first = words.front();
  const QStringList rest = words.mid(1);
  if (first == QLatin1String("--help") || first == QLatin1String("-h") ||
      first == QLatin1String("--version")) {
    // Even help and version refuse extra words, so "--help start" is a usage error and not general
    // help.
    if (!rest.isEmpty()) return nothingAfter(first, rest.front());
    return Command{.kind =
                       first == QLatin1String("--version") ? Command::Kind::version : Command::Kind::help};
  }
  if (first == QLatin1String("start")) return parseStart(rest);
  if (first == QLatin1String("status")) return parseStatus(rest);
  if (first == QLatin1String("history")) return parseHistory(rest);
  // The commands that take no words of their own; a new one needs an entry here, in
  // `commandWords`, in the usage text and in runCommand.
  const std::pair<const char*, Command::Kind> plain[] = {{"pause", Command::Kind::pause},
                                                         {"resume", Command::Kind::resume},
                                                         {"toggle", Command::Kind::toggle},
                                                         {"stop", Command::Kind::stop}};
  for (const auto& [word, kind] : plain) {
    if (first != QLatin1String(word)) continue;
    if (!rest.isEmpty()) return nothingAfter(first, rest.front());
    return Command{.kind = kind};
  }
  // Kept apart from unknown commands so that a mistyped option is not answered with the list of
  // commands.
  if (first.startsWith(u'-')) return UsageError{QStringLiteral("unknown option %1").arg(shown(first))};
  return UsageError{
      QStringLiteral("unknown command %1; the commands are %2").arg(shown(first), commandWords)};
}

// The range of MINUTES and the exit statuses are written out here, whereas badMinutes takes its
// bounds from TimerRemote; a change to either has to be carried over by hand.
QString usageText() {
  return QStringLiteral(
      "Usage:\n"
      "  kestrow                                  open the window\n"
      "  kestrow start [MINUTES] [--skip-breaks]  start a session of MINUTES (1 to 720; without it,\n"
      "                                           the target on the setup panel), opening Kestrow\n"
      "                                           first if it is not running\n"
      "  kestrow pause | resume | toggle | stop   act on the session (toggle: pause or resume)\n"
      "  kestrow status [--json] [--follow [--wait]]\n"
      "                                           print the session's state; --follow prints each\n"
      "                                           change and ends with \"not running\" when Kestrow\n"
      "                                           quits (status 0) or vanishes (3); --wait then waits\n"
      "                                           for Kestrow to come back and follows it again\n"
      "  kestrow history [--csv | --json] [--since YYYY-MM-DD]\n"
      "                                           print the phases kept in the history (CSV unless\n"
      "                                           --json), from the local day YYYY-MM-DD on\n"
      "  kestrow --help | --version\n"
      "\n"
      "Exit status: 0 done, 1 failed, 2 bad usage, 3 Kestrow is not running.\n");
}

int exportHistory(const Command& command, const QString& path, std::FILE* out, std::FILE* err) {
  // Opened for reading only: the file is never made, brought up to date or otherwise written.
  HistoryRepositoryImpl history(path, HistoryDatabase::Access::readOnly);
  auto read = history.phasesSince(command.since);
  if (!read.ok()) {
    std::fprintf(err, "kestrow: cannot read the history: %s\n", read.problem().message.c_str());
    return exitStatus::failed;
  }
  if (history.holdsNothing()) {
    // Only a note: the export goes on with the empty list and can still end with status 0, so a
    // script gets well-defined output and not a failure.
    std::fprintf(err, "kestrow: there is no history yet: no phase has been kept in %s\n", qUtf8Printable(path));
  }
  const std::vector<PhaseRecord>& phases = read.value();
  // Written by length: a session id from a damaged file may hold a NUL, which must not end the text.
  const std::string text = command.json ? historyJson(phases) + '\n' : historyCsv(phases);
  std::fwrite(text.data(), 1, text.size(), out);
  return std::fflush(out) == 0 ? exitStatus::done : exitStatus::failed;
}

// `launch` is called only when start finds nobody holding the name; it returns nothing on success,
// or the text of what went wrong.
int runCommand(const Command& command, QDBusConnection bus, std::FILE* out, std::FILE* err,
               const std::function<std::optional<QString>()>& launch) {
  using Kind = Command::Kind;
  if (!bus.isConnected()) {
    std::fprintf(err, "kestrow: no session bus, so no Kestrow to reach\n");
    // Without a bus, start has failed at what it was asked to do, while the other commands report
    // what they would without a running Kestrow.
    return command.kind == Kind::start ? exitStatus::failed : exitStatus::notRunning;
  }
  switch (command.kind) {
    case Kind::openWindow:
    case Kind::help:
    case Kind::version:
    case Kind::history:
      // These need nothing from the bus and nothing is done for them here, so the caller has to
      // handle them itself.
      return exitStatus::done;
    case Kind::status: {
      if (command.follow) {
        // Lives on the stack, which holds because exec() below does not return until the following
        // is over.
        StatusFollower follower(bus, out, command.json, command.wait);
        QObject::connect(&follower, &StatusFollower::finished, [](int status) { QCoreApplication::exit(status); });
        follower.start();
        // The status is checked first because QCoreApplication::exit() has no effect before exec()
        // has started: a follower that finished within start() would otherwise leave the loop
        // running for good.
        return follower.status() ? *follower.status() : QCoreApplication::exec();
      }
      const auto properties = readTimer(bus);
      if (!properties) {
        std::fprintf(err, "kestrow: Kestrow is not running\n");
        return exitStatus::notRunning;
      }
      // Unlike in a follower, where a departed reader is a normal end, a single reading that
      // cannot be written is a failure.
      return printLine(out, render(*properties, command.json)) ? exitStatus::done : exitStatus::failed;
    }
    case Kind::start: {
      // Three cases: a readable timer is used at once, a held name without a timer is a Kestrow
      // still starting and is only waited for, and a free name leads to a launch and then the same
      // wait.
      if (!readTimer(bus)) {
        if (!isRunning(bus)) {
          if (const auto failure = launch()) {
            std::fprintf(err, "kestrow: %s\n", qUtf8Printable(*failure));
            return exitStatus::failed;
          }
        }
        if (!awaitTimer(bus)) {
          std::fprintf(err, "kestrow: Kestrow did not come up on the session bus within 30 seconds\n");
          return exitStatus::failed;
        }
      }
      QVariantMap options;
      // Sent as a plain int, which is a 32-bit integer on the bus; parseStart has already held the
      // value within its bounds, so the cast loses nothing.
      if (command.minutes) options.insert(QStringLiteral("minutes"), static_cast<int>(*command.minutes));
      if (command.skipBreaks) options.insert(QStringLiteral("skipBreaks"), true);
      QVariantList parameter;
      // The map goes in as a single element: "start 25 --skip-breaks" sends one map with minutes
      // 25 and skipBreaks true, while a bare "start" sends an empty list.
      if (!options.isEmpty()) parameter.append(QVariant(options));
      return act(bus, QStringLiteral("start"), parameter, err);
    }
    case Kind::pause:
    case Kind::resume:
    case Kind::toggle:
    case Kind::stop: {
      // Unlike start, these never open Kestrow, since there would be no session to act on.
      if (!isRunning(bus)) {
        std::fprintf(err, "kestrow: Kestrow is not running\n");
        return exitStatus::notRunning;
      }
      // The last branch takes whatever is left, which is stop only because the case labels above
      // let these four kinds in; a label added there needs its own branch.
      const QString action = command.kind == Kind::pause    ? QStringLiteral("pause")
                             : command.kind == Kind::resume ? QStringLiteral("resume")
                             : command.kind == Kind::toggle ? QStringLiteral("toggle")
                                                            : QStringLiteral("stop");
      return act(bus, action, {}, err);
    }
  }
  // Each case above returns, so this serves only a kind that no case names.
  return exitStatus::failed;
}

}  // namespace kestrow
