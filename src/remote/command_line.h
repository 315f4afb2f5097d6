#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <variant>

namespace kestrow {

// What a `kestrow` command line asks for:
//   kestrow                                  open the window
//   kestrow start [MINUTES] [--skip-breaks]  start a session (MINUTES 1..720)
//   kestrow pause | resume | toggle | stop | skip
//   kestrow extend [MINUTES]                 the current phase (MINUTES 1..120, 5 without it)
//   kestrow status [--json] [--follow [--wait]]
//   kestrow history [--csv | --json] [--since YYYY-MM-DD]
//   kestrow --help | --version
struct Command {
  enum class Kind { openWindow, start, pause, resume, toggle, stop, status, history, help, version, skip, extend };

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

}  // namespace kestrow
