/*
 * Turns the words after the program's name into a Command or a UsageError, without printing or
 * carrying out anything. parseCommandLine goes by the first word: commands with options or values
 * hand the remaining words to a parser of their own, while the others accept nothing further.
 * Parsing gives up at the first problem found, so one message at most comes back. Limits on
 * MINUTES are checked against TimerRemote, whereas the help text spells its numbers out. A new
 * command needs its Kind, its parsing here, and its place in both commandWords and usageText.
 */
#include "remote/command_line.h"

#include <QRegularExpression>

#include <charconv>
#include <string>

#include "features/timer/presentation/remote/timer_remote.h"

namespace kestrow {
namespace {

// Used only in the message for an unknown command. Nothing is matched against it, so a command
// left out here would still work but not be offered.
const QString commandWords = QStringLiteral("start, pause, resume, toggle, stop, skip, extend, status, history");

// A word as it may be shown back: at most 40 characters, anything unprintable as '?', so that a
// word typed or pasted by mistake cannot play tricks on the terminal.
QString shown(const QString& word) {
  // Cutting comes first, and the dots below go by the length of the full word: 45 characters give
  // the first 40 and three dots, all within the quotes.
  QString result = word.left(40);
  for (QChar& c : result) {
    // A QChar is one UTF-16 unit and half a surrogate pair is not printable, so an emoji stored as
    // such a pair shows as two question marks.
    if (!c.isPrint()) c = u'?';
  }
  if (word.size() > 40) result += QStringLiteral("...");
  return QLatin1Char('\'') + result + QLatin1Char('\'');
}

UsageError nothingAfter(const QString& command, const QString& word) {
  // One arg call fills in both values, so a "%2" typed by the user stays as text instead of being
  // replaced.
  return {QStringLiteral("'%1' takes nothing after it, not %2").arg(command, shown(word))};
}

// The typed word is filled in last, after both limits: a "%1" inside it is left alone because no
// later arg call follows.
UsageError badMinutes(const QString& word) {
  return {QStringLiteral("MINUTES must be a whole number from %1 to %2, not %3")
              .arg(TimerRemote::minimumMinutes)
              .arg(TimerRemote::maximumMinutes)
              .arg(shown(word))};
}

// Digits only; nothing for anything else or for a number beyond 64 bits.
std::optional<std::int64_t> digits(const QString& word) {
  // Leading zeros are accepted within the 30 characters: 007 gives 7, but 31 zeros give nothing.
  if (word.isEmpty() || word.size() > 30) return std::nullopt;
  std::string text;
  for (const QChar c : word) {
    // QChar::isDigit would also accept digits of other scripts; this range keeps to ASCII, which
    // the cast to char below relies on.
    if (c < u'0' || c > u'9') return std::nullopt;
    text += static_cast<char>(c.unicode());
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too large is reported through the error: 9223372036854775808, one above the 64-bit
  // maximum, gives nothing.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::variant<Command, UsageError> parseStart(const QStringList& rest) {
  Command command{.kind = Command::Kind::start};
  for (const QString& word : rest) {
    if (word == QLatin1String("--skip-breaks")) {
      if (command.skipBreaks) return UsageError{QStringLiteral("'--skip-breaks' is given twice")};
      command.skipBreaks = true;
      continue;
    }
    // A minus before a digit or a point is treated as a mistyped number, so -5 and -.5 go on to
    // the checks of MINUTES, while -x and a lone minus are unknown options.
    const bool looksNumeric =
        !word.isEmpty() &&
        (word[0].isDigit() || (word.size() > 1 && word[0] == u'-' && (word[1].isDigit() || word[1] == u'.')));
    if (word.startsWith(u'-') && !looksNumeric) {
      return UsageError{
          QStringLiteral("unknown option %1 for 'start'; its option is --skip-breaks").arg(shown(word))};
    }
    // Comes before the word is read as a number, so "start 25 abc" is told about the second value,
    // not about a bad number.
    if (command.minutes) {
      return UsageError{QStringLiteral("'start' takes one MINUTES, not also %1").arg(shown(word))};
    }
    const auto minutes = digits(word);
    // An empty word ends here too, since digits gives nothing for it. The value is compared only
    // once it is known to exist.
    if (!minutes || *minutes < TimerRemote::minimumMinutes || *minutes > TimerRemote::maximumMinutes) {
      return badMinutes(word);
    }
    command.minutes = minutes;
  }
  return command;
}

std::variant<Command, UsageError> parseExtend(const QStringList& rest) {
  Command command{.kind = Command::Kind::extend};
  if (rest.size() > 1) return UsageError{QStringLiteral("'extend' takes one MINUTES, not also %1").arg(shown(rest[1]))};
  // minutes stays unset here, so whoever carries out the command can tell a missing value from a
  // given one.
  if (rest.isEmpty()) return command;
  const auto minutes = digits(rest.front());
  if (!minutes || *minutes < TimerRemote::minimumExtendMinutes || *minutes > TimerRemote::maximumExtendMinutes) {
    return UsageError{QStringLiteral("MINUTES must be a whole number from %1 to %2, not %3")
                          .arg(TimerRemote::minimumExtendMinutes)
                          .arg(TimerRemote::maximumExtendMinutes)
                          .arg(shown(rest.front()))};
  }
  command.minutes = minutes;
  return command;
}

std::variant<Command, UsageError> parseStatus(const QStringList& rest) {
  Command command{.kind = Command::Kind::status};
  // Options may come in any order, so whether --wait has its --follow can be judged only after the
  // loop.
  for (const QString& word : rest) {
    // Points at the field the word stands for; that field being true already is what reveals a
    // repeated option.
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

std::variant<Command, UsageError> parseHistory(const QStringList& rest) {
  Command command{.kind = Command::Kind::history};
  // Command has no field for CSV, which is simply json left false. This flag exists to refuse a
  // second format, including the same one repeated.
  bool csv = false;
  for (qsizetype i = 0; i < rest.size(); ++i) {
    const QString& word = rest[i];
    if (word == QLatin1String("--csv") || word == QLatin1String("--json")) {
      if (csv || command.json) return UsageError{QStringLiteral("give one of --csv and --json, not %1 as well").arg(shown(word))};
      (word == QLatin1String("--csv") ? csv : command.json) = true;
    } else if (word == QLatin1String("--since")) {
      if (command.since) return UsageError{QStringLiteral("'--since' is given twice")};
      if (i + 1 == rest.size()) return UsageError{QStringLiteral("'--since' needs a day, as YYYY-MM-DD")};
      // Takes the next word whatever it is and moves the loop past it, so "--since --json" is
      // refused as a bad day instead of being read as two options.
      const QString& day = rest[++i];
      // Strictly four, two and two digits: a day typed otherwise is not guessed at.
      static const QRegularExpression form(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
      // Two checks are needed: 2023-2-3 fails the pattern, while 2023-02-30 fits it but yields an
      // invalid date.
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

}  // namespace

bool isCommandLine(const QStringList& words) {
  if (words.isEmpty()) return false;
  const QString& first = words.front();
  // A misspelt or empty first word counts as well, and parseCommandLine then answers it with a
  // usage error.
  return !first.startsWith(u'-') || first == QLatin1String("--help") || first == QLatin1String("-h") ||
         first == QLatin1String("--version");
}

std::variant<Command, UsageError> parseCommandLine(const QStringList& words) {
  if (words.isEmpty()) return Command{};
  const QString& first = words.front();
  const QStringList rest = words.mid(1);
  if (first == QLatin1String("--help") || first == QLatin1String("-h") ||
      first == QLatin1String("--version")) {
    if (!rest.isEmpty()) return nothingAfter(first, rest.front());
    return Command{.kind =
                       first == QLatin1String("--version") ? Command::Kind::version : Command::Kind::help};
  }
  if (first == QLatin1String("start")) return parseStart(rest);
  if (first == QLatin1String("status")) return parseStatus(rest);
  if (first == QLatin1String("history")) return parseHistory(rest);
  if (first == QLatin1String("extend")) return parseExtend(rest);
  // These commands share one rule, that nothing may follow, so "pause now" is refused with "now"
  // quoted.
  const std::pair<const char*, Command::Kind> plain[] = {{"pause", Command::Kind::pause},
                                                         {"resume", Command::Kind::resume},
                                                         {"toggle", Command::Kind::toggle},
                                                         {"stop", Command::Kind::stop},
                                                         {"skip", Command::Kind::skip}};
  for (const auto& [word, kind] : plain) {
    if (first != QLatin1String(word)) continue;
    if (!rest.isEmpty()) return nothingAfter(first, rest.front());
    return Command{.kind = kind};
  }
  if (first.startsWith(u'-')) return UsageError{QStringLiteral("unknown option %1").arg(shown(first))};
  return UsageError{
      QStringLiteral("unknown command %1; the commands are %2").arg(shown(first), commandWords)};
}

// The ranges and exit statuses are plain text here, so a change to the TimerRemote limits or to
// exitStatus has to be repeated by hand.
QString usageText() {
  return QStringLiteral(
      "Usage:\n"
      "  kestrow                                  open the window\n"
      "  kestrow start [MINUTES] [--skip-breaks]  start a session of MINUTES (1 to 720; without it,\n"
      "                                           the target on the setup panel), opening Kestrow\n"
      "                                           first if it is not running\n"
      "  kestrow pause | resume | toggle | stop   act on the session (toggle: pause or resume)\n"
      "  kestrow skip                             end the current phase now and start the next one\n"
      "                                           (running, also from a pause or a wait)\n"
      "  kestrow extend [MINUTES]                 give the current phase MINUTES more (1 to 120;\n"
      "                                           without it, 5)\n"
      "  kestrow status [--json] [--follow [--wait]]\n"
      "                                           print the session's state; --follow prints each\n"
      "                                           change and ends with \"not running\" when Kestrow\n"
      "                                           quits (status 0) or vanishes (3); --wait then waits\n"
      "                                           for Kestrow to come back and follows it again\n"
      "                                           (\"waiting\": a phase waits for you to start it,\n"
      "                                           which kestrow resume does)\n"
      "  kestrow history [--csv | --json] [--since YYYY-MM-DD]\n"
      "                                           print the phases kept in the history (CSV unless\n"
      "                                           --json), from the local day YYYY-MM-DD on\n"
      "  kestrow --help | --version\n"
      "\n"
      "Exit status: 0 done, 1 failed, 2 bad usage, 3 Kestrow is not running.\n");
}

}  // namespace kestrow
