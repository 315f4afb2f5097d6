#pragma once

#include <QDBusConnection>
#include <QDate>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "app/followed_timer.h"

class QDBusMessage;
class QDBusPendingCallWatcher;

namespace kestrow {

// What a `kestrow` command line asks for:
//   kestrow                                  open the window
//   kestrow start [MINUTES] [--skip-breaks]  start a session (MINUTES 1..720)
//   kestrow pause | resume | toggle | stop
//   kestrow status [--json] [--follow [--wait]]
//   kestrow history [--csv | --json] [--since YYYY-MM-DD]
//   kestrow --help | --version
struct Command {
  enum class Kind { openWindow, start, pause, resume, toggle, stop, status, history, help, version };

  Kind kind = Kind::openWindow;
  std::optional<std::int64_t> minutes{};
  bool skipBreaks = false;
  bool json = false;
  bool follow = false;
  // status --follow: wait for Kestrow while it is not running, instead of ending.
  bool wait = false;
  // history: the first local day exported.
  std::optional<QDate> since{};

  bool operator==(const Command&) const = default;
};

// A command line that asks for nothing Kestrow does; the message names the word and what is
// allowed instead.
struct UsageError {
  QString message;

  bool operator==(const UsageError&) const = default;
};

// Exit statuses of the command line.
namespace exitStatus {
constexpr int done = 0;
constexpr int failed = 1;
constexpr int badUsage = 2;
constexpr int notRunning = 3;
}  // namespace exitStatus

// Reads the words after the program's name.
std::variant<Command, UsageError> parseCommandLine(const QStringList& words);

// Whether the words are for the command line rather than the window: a command word, --help,
// -h or --version first. (Options of Qt's own, such as -platform, are for the window.)
bool isCommandLine(const QStringList& words);

QString usageText();

// Prints the history kept in the file at `path` (no file: an empty history) as CSV, or as JSON
// with `command.json`, from `command.since` on; returns the exit status. The file is only read.
int exportHistory(const Command& command, const QString& path, std::FILE* out, std::FILE* err);

// `kestrow status --follow`: prints the timer as Kestrow offers it on the bus, once now and again
// at every change (the time left counted down each second while running), and one line saying
// that Kestrow is not running once it is not (or was not at the start). It then ends: with
// `done` when Kestrow said on the bus that it was quitting before its name went, with
// `notRunning` when the name went without that (a kill, a crash) or was not there. With `wait`
// it goes on instead: it waits for a Kestrow to take the name again and follows that one.
// Ends with `done` too when the reader goes away.
class StatusFollower final : public QObject {
  Q_OBJECT

 public:
  StatusFollower(QDBusConnection bus, std::FILE* out, bool json, bool wait, QObject* parent = nullptr);

  // Starts listening, then reads the timer. Nothing is printed before the event loop runs.
  void start();

  // The exit status, once it has ended.
  std::optional<int> status() const { return _status; }

 Q_SIGNALS:
  void finished(int status);

 private Q_SLOTS:
  void _changed(const QDBusMessage& message);
  void _quitting();
  void _ownerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

 private:
  // Where the follower stands with the Kestrow on the bus.
  enum class Presence {
    // A Kestrow holds the name (or may): its timer is being read.
    reading,
    // The timer was read; its changes are printed.
    following,
    // Kestrow said it is quitting; its name is still to go.
    quitting,
    // No Kestrow holds the name.
    away,
  };

  void _read();
  void _answered(QDBusPendingCallWatcher* call, unsigned reading);
  void _gone(bool clean);
  bool _print();
  bool _printLine(const std::string& line);
  void _finish(int status);
  std::chrono::milliseconds _now() const { return std::chrono::milliseconds(_clock.elapsed()); }

  QDBusConnection _bus;
  std::FILE* _out;
  bool _json;
  bool _wait;
  Presence _presence = Presence::reading;
  // Counts the Kestrows seen and the readings made, so that an answer meant for one that has gone
  // is dropped.
  unsigned _reading = 0;
  std::chrono::milliseconds _retryDelay{0};
  QElapsedTimer _clock;
  QTimer _count;
  QTimer _retry;
  FollowedTimer _timer;
  std::string _last;
  std::optional<int> _status;
};

// Carries out every command but openWindow and history over `bus`, printing to `out` and `err`; returns the
// exit status. `launch` opens Kestrow (for a start while it is not running) and says why it could
// not, or nothing when it could.
int runCommand(const Command& command, QDBusConnection bus, std::FILE* out, std::FILE* err,
               const std::function<std::optional<QString>()>& launch);

}  // namespace kestrow
