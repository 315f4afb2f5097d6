/*
 * Checks the command line from its words to its output: parsing them, telling commands from Qt's
 * own options, deciding whether a window can be tried, exporting the history and following the
 * status over a bus. Parsing and window rules are tables, one row for each form. The history tests
 * fill a file in a temporary directory and compare what exportHistory prints. The follower tests
 * run a StatusFollower against a BusKestrow on a private bus, whose coming and going each case
 * scripts step by step.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "app/app.h"
#include "app/timer_bus_object.h"
#include "app/window_start.h"
#include "features/history/data/repositories/history_repository_impl.h"
#include "features/timer/presentation/remote/timer_remote.h"
#include "platform/instance/single_instance.h"
#include "support/await_task.h"
#include "support/frame_fixture.h"
#include "support/private_bus.h"

namespace kestrow {
namespace {

using Kind = Command::Kind;

// Every form of the command line: what each asks for, and what is refused with a message that
// names the bad word (and, for minutes, the allowed range).
TEST(CommandLine, EveryFormReadsOrIsRefusedByName) {
  // Each row sets exactly one of the two: the command expected, or the text that the refusal must
  // contain.
  struct Case {
    QStringList words;
    std::optional<Command> command;
    const char* named = nullptr;  // in the refusal's message
  };
  // The ends of the range, 1 and 720, are accepted and their neighbours 0 and 721 refused. "+25"
  // is refused although it could be read as a number, and the twenty nines do not fit in 64 bits.
  // 29 February passes for 2024, a leap year, but not for 2025, and a day needs both its digits.
  // "--csv" names the default, so it gives the same command as plain "history", while "--wait" is
  // refused without "--follow".
  const std::vector<Case> cases = {
      {{}, Command{}},
      {{"start"}, Command{.kind = Kind::start}},
      {{"start", "25"}, Command{.kind = Kind::start, .minutes = 25}},
      {{"start", "1"}, Command{.kind = Kind::start, .minutes = 1}},
      {{"start", "720", "--skip-breaks"}, Command{.kind = Kind::start, .minutes = 720, .skipBreaks = true}},
      {{"start", "--skip-breaks", "45"}, Command{.kind = Kind::start, .minutes = 45, .skipBreaks = true}},
      {{"start", "--skip-breaks"}, Command{.kind = Kind::start, .skipBreaks = true}},
      {{"pause"}, Command{.kind = Kind::pause}},
      {{"resume"}, Command{.kind = Kind::resume}},
      {{"toggle"}, Command{.kind = Kind::toggle}},
      {{"stop"}, Command{.kind = Kind::stop}},
      {{"status"}, Command{.kind = Kind::status}},
      {{"status", "--follow", "--json"}, Command{.kind = Kind::status, .json = true, .follow = true}},
      {{"status", "--wait", "--follow"}, Command{.kind = Kind::status, .follow = true, .wait = true}},
      {{"status", "--wait"}, std::nullopt, "'--follow'"},
      {{"status", "--json", "--wait"}, std::nullopt, "'--follow'"},
      {{"status", "--follow", "--wait", "--wait"}, std::nullopt, "'--wait'"},
      {{"history"}, Command{.kind = Kind::history}},
      {{"history", "--csv"}, Command{.kind = Kind::history}},
      {{"history", "--since", "2026-12-01", "--json"},
       Command{.kind = Kind::history, .json = true, .since = QDate(2026, 12, 1)}},
      {{"history", "--since", "2024-02-29"}, Command{.kind = Kind::history, .since = QDate(2024, 2, 29)}},
      {{"history", "--csv", "--json"}, std::nullopt, "'--json'"},
      {{"history", "--json", "--json"}, std::nullopt, "'--json'"},
      {{"history", "--since"}, std::nullopt, "YYYY-MM-DD"},
      {{"history", "--since", "2026-13-01"}, std::nullopt, "'2026-13-01'"},
      {{"history", "--since", "2025-02-29"}, std::nullopt, "'2025-02-29'"},
      {{"history", "--since", "2026-12-1"}, std::nullopt, "'2026-12-1'"},
      {{"history", "--since", "yesterday"}, std::nullopt, "'yesterday'"},
      {{"history", "--since", "2026-12-01", "--since", "2026-12-02"}, std::nullopt, "--since"},
      {{"history", "today"}, std::nullopt, "'today'"},
      {{"--help"}, Command{.kind = Kind::help}},
      {{"-h"}, Command{.kind = Kind::help}},
      {{"--version"}, Command{.kind = Kind::version}},
      {{"start", "0"}, std::nullopt, "'0'"},
      {{"start", "721"}, std::nullopt, "'721'"},
      {{"start", "-5"}, std::nullopt, "'-5'"},
      {{"start", "12.5"}, std::nullopt, "'12.5'"},
      {{"start", "abc"}, std::nullopt, "'abc'"},
      {{"start", "99999999999999999999"}, std::nullopt, "'99999999999999999999'"},
      {{"start", "+25"}, std::nullopt, "'+25'"},
      {{"start", "25", "30"}, std::nullopt, "'30'"},
      {{"start", "--skip-breaks", "--skip-breaks"}, std::nullopt, "--skip-breaks"},
      {{"start", "--fast"}, std::nullopt, "'--fast'"},
      {{"pause", "now"}, std::nullopt, "'now'"},
      {{"stop", "--force"}, std::nullopt, "'--force'"},
      {{"status", "--yaml"}, std::nullopt, "'--yaml'"},
      {{"status", "--json", "--json"}, std::nullopt, "'--json'"},
      {{"--help", "start"}, std::nullopt, "'start'"},
      {{"begin"}, std::nullopt, "'begin'"},
      {{"Start"}, std::nullopt, "'Start'"},
      {{"start", "\x1b[31m"}, std::nullopt, "'?[31m'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words.join(' ').toStdString());
    const auto parsed = parseCommandLine(c.words);
    if (c.command) {
      // The streamed message is evaluated only when the assertion fails, which is when the variant
      // does hold a UsageError; otherwise std::get would throw.
      ASSERT_TRUE(std::holds_alternative<Command>(parsed))
          << std::get<UsageError>(parsed).message.toStdString();
      EXPECT_EQ(std::get<Command>(parsed), *c.command);
    } else {
      ASSERT_TRUE(std::holds_alternative<UsageError>(parsed));
      // The bad word is quoted with control characters replaced: the escape character in the last
      // row must come back as "?", so that a message cannot change the terminal's colours.
      const QString message = std::get<UsageError>(parsed).message;
      EXPECT_TRUE(message.contains(QLatin1String(c.named))) << message.toStdString();
      // Picks the rows where a word in the place of the minutes is wrong. "'721'" and "'-5'"
      // qualify and need a hint about the minutes; "'--fast'" is an unknown option, and the row
      // for a repeated "--skip-breaks" has no quote in its expected text, so both are passed over.
      if (c.words.size() > 1 && c.words[0] == QLatin1String("start") && QString(c.named).front() == u'\'' &&
          !QString(c.named).startsWith(QLatin1String("'--"))) {
        EXPECT_TRUE(message.contains(QLatin1String("1 to 720")) ||
                    message.contains(QLatin1String("one MINUTES")))
            << message.toStdString();
      }
    }
  }
}

// Only whose words they are matters here, not whether Qt can open what they name, so "-platform
// nope" is still for the window. An unknown word such as "bogus" counts as a command, and
// parseCommandLine refuses such words.
TEST(CommandLine, QtsOwnOptionsAreForTheWindow) {
  EXPECT_FALSE(isCommandLine({}));
  EXPECT_FALSE(isCommandLine({"-platform", "offscreen"}));
  EXPECT_FALSE(isCommandLine({"-platform", "nope"}));
  EXPECT_FALSE(isCommandLine({"-display", ":999"}));
  EXPECT_TRUE(isCommandLine({"status"}));
  EXPECT_TRUE(isCommandLine({"--help"}));
  EXPECT_TRUE(isCommandLine({"--version"}));
  EXPECT_TRUE(isCommandLine({"bogus"}));
}

// A window is tried only where a display is named, in the environment or by Qt's own options (a
// display or a platform Qt cannot open is then said by Qt, in one line); elsewhere it is refused
// at once, also for a `start` that would open one.
TEST(CommandLine, AWindowIsTriedOnlyWhereADisplayIsNamed) {
  // A variable set to nothing counts as unset, and XDG_SESSION_TYPE alone names no display. The
  // option counts only with its value as a separate word: "-platform offscreen" would be tried,
  // "-platform=offscreen" is not.
  const struct {
    QStringList words;
    std::vector<std::pair<const char*, const char*>> environment;
    bool tried;
  } cases[] = {
      {{}, {}, false},
      {{}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, false},
      {{}, {{"HOME", "/home/someone"}, {"XDG_SESSION_TYPE", "x11"}}, false},
      {{}, {{"DISPLAY", ":0"}}, true},
      {{}, {{"WAYLAND_DISPLAY", "wayland-0"}}, true},
      {{}, {{"WAYLAND_SOCKET", "5"}}, true},
      {{}, {{"QT_QPA_PLATFORM", "offscreen"}}, true},
      {{"-display", ":999"}, {}, true},
      {{"-platform", "nope"}, {}, true},
      {{"--platform", "offscreen"}, {}, true},
      {{"-platform=offscreen"}, {}, false},
      {{"-style", "fusion"}, {}, false},
  };
  for (const auto& c : cases) {
    // Starts empty instead of from the process's own environment, so that a display on the machine
    // running the tests cannot change the result.
    QProcessEnvironment environment;
    QStringList shown = c.words;
    for (const auto& [name, value] : c.environment) {
      environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
      shown.prepend(QStringLiteral("%1=%2").arg(name, value));
    }
    SCOPED_TRACE(shown.join(' ').toStdString());
    const auto reason = noWindowReason(c.words, environment);
    // The sense is reversed: a reason is present exactly when no window is tried.
    EXPECT_EQ(reason.has_value(), !c.tried);
    if (reason) {
      EXPECT_TRUE(reason->contains(QLatin1String("no display"))) << reason->toStdString();
    }
  }
}

// What `kestrow history` prints, and its exit status.
struct Printed {
  int status;
  std::string out;
  std::string err;
};

// Runs the export within the test process, with temporary files in place of the standard streams,
// and returns all it wrote to each.
Printed exported(const Command& command, const QString& path) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int status = exportHistory(command, path, out, err);
  // The export leaves the position at the end of the file, hence the rewind. The file is closed
  // after reading, which also deletes it, so each can be read only once.
  const auto read = [](std::FILE* file) {
    std::string text;
    std::rewind(file);
    // The character is kept as an int, since in a char the byte 0xFF could not be told from EOF.
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += static_cast<char>(c);
    std::fclose(file);
    return text;
  };
  return {status, read(out), read(err)};
}

// Makes a phase planned for 1500 seconds and run for all of them, even where the outcome says
// stopped. The start is given in seconds since 1970 and stored in microseconds, and the same
// offset from UTC serves for start and end.
PhaseRecord phase(const char* session, SessionPhaseType type, std::int64_t startSeconds, std::int32_t offset,
                  PhaseOutcome outcome) {
  const platform::DateTime start{startSeconds * 1'000'000, false};
  return {session, type, 1500, start, offset, start.add(std::chrono::seconds(1500)), offset, 1500, outcome};
}

// The history as CSV and as JSON, from a day on: each phase on its own clock, a session id that a
// spreadsheet would read as a formula kept as text, no file read as an empty history (and left
// unmade), a damaged file refused in one line.
TEST(CommandLine, HistoryPrintsThePhasesKept) {
  QTemporaryDir dir;
  const QString path = dir.filePath("history.sqlite");
  {
    // The block destroys the repository before the export opens the same file.
    HistoryRepositoryImpl history(path);
    // 2026-12-14 08:00 UTC at +01:00, and 2026-12-16 09:00 UTC at -05:00.
    ASSERT_EQ(history.record(phase("a", SessionPhaseType::focus, 1797235200, 3600, PhaseOutcome::completed)),
              std::nullopt);
    ASSERT_EQ(history.record(phase("=1+1,\"x\"", SessionPhaseType::breakTime, 1797411600, -18000,
                                   PhaseOutcome::stopped)),
              std::nullopt);
  }
  const Printed csv = exported(Command{.kind = Command::Kind::history}, path);
  EXPECT_EQ(csv.status, 0) << csv.err;
  // Times are shown at each phase's own offset: 08:00 UTC at 3600 seconds becomes 09:00+01:00, and
  // 09:00 UTC at -18000 becomes 04:00-05:00. The id =1+1,"x" first gets an apostrophe, so that it
  // is no formula, and is then quoted with its inner quotes doubled because it holds a comma and
  // quotes.
  EXPECT_EQ(csv.out,
            "session_id,phase,planned_seconds,start,end,seconds_run,outcome\n"
            "a,focus,1500,2026-12-14T09:00:00+01:00,2026-12-14T09:25:00+01:00,1500,completed\n"
            "\"'=1+1,\"\"x\"\"\",breakTime,1500,2026-12-16T04:00:00-05:00,2026-12-16T04:25:00-05:00,1500,stopped\n");

  const Printed json =
      exported(Command{.kind = Command::Kind::history, .json = true, .since = QDate(2026, 12, 15)}, path);
  EXPECT_EQ(json.status, 0) << json.err;
  // The phase of 14 December falls before the day asked for and is left out. JSON keeps the id
  // without the apostrophe and only escapes its quotes.
  EXPECT_EQ(json.out,
            "[{\"sessionId\":\"=1+1,\\\"x\\\"\",\"phase\":\"breakTime\",\"plannedSeconds\":1500,"
            "\"start\":\"2026-12-16T04:00:00-05:00\",\"end\":\"2026-12-16T04:25:00-05:00\",\"secondsRun\":1500,"
            "\"outcome\":\"stopped\"}]\n");

  const QString none = dir.filePath("none.sqlite");
  const Printed empty = exported(Command{.kind = Command::Kind::history, .json = true}, none);
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "[]\n");
  EXPECT_FALSE(QFile::exists(none)) << "reading makes no file";

  const QString damaged = dir.filePath("damaged.sqlite");
  {
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A SQLite database begins with a fixed header, which a file of one repeated byte lacks.
    file.write(QByteArray(8192, '\x5a'));
  }
  const Printed refused = exported(Command{.kind = Command::Kind::history}, damaged);
  EXPECT_EQ(refused.status, 1);
  // Not even the CSV header may be printed before the file has proved readable.
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("kestrow: cannot read the history: "), std::string::npos) << refused.err;
  EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1);
}

// `kestrow history` only reads: an absent or empty history stays absent or empty, reads as no
// phases, and the command says that there is no history yet.
TEST(CommandLine, HistoryReadsWithoutWritingAndSaysWhenThereIsNone) {
  QTemporaryDir dir;
  const QString empty = dir.filePath("empty.sqlite");
  // The temporary QFile closes at the end of the statement and leaves a file of zero bytes.
  QFile(empty).open(QIODevice::WriteOnly);
  // The flag says whether the file exists, before the command and equally after it.
  const std::pair<QString, bool> cases[] = {{dir.filePath("absent.sqlite"), false}, {empty, true}};
  for (const auto& [path, exists] : cases) {
    for (const bool json : {false, true}) {
      SCOPED_TRACE(path.toStdString() + (json ? " as JSON" : " as CSV"));
      const Printed printed = exported(Command{.kind = Command::Kind::history, .json = json}, path);
      EXPECT_EQ(printed.status, 0);
      EXPECT_EQ(printed.out, json ? "[]\n" : "session_id,phase,planned_seconds,start,end,seconds_run,outcome\n");
      // The notice goes to the error stream, so the output remains valid CSV or JSON for a program
      // that reads it.
      EXPECT_EQ(printed.err, "kestrow: there is no history yet: no phase has been kept in " + path.toStdString() + "\n");
      EXPECT_EQ(QFile::exists(path), exists);
      // QFileInfo gives 0 for an absent file too, so this holds in both cases.
      EXPECT_EQ(QFileInfo(path).size(), 0);
    }
  }
  // Listing the whole directory also catches side files, such as a journal that SQLite might leave
  // next to the database.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"empty.sqlite"});
}

// A Kestrow on a bus as the program has it: the instance holding the name, the timer on it, at
// rest ("ready").
struct BusKestrow {
  testing::FrameFixture frame;
  platform::SingleInstance instance;

  explicit BusKestrow(QDBusConnection bus) : instance(std::move(bus), KestrowApp::applicationId) {
    // The name must be held before a follower looks for it. A constructor has no result to report
    // a failure with, so it throws.
    if (testing::awaitTask(instance.claim()) != platform::SingleInstance::Role::primary) {
      throw std::runtime_error("the private bus gave the name to someone else");
    }
    new TimerBusObject(std::make_shared<TimerRemote>(frame.timer, frame.settings), instance);
  }
};

// Returns only finished lines: the text after the last newline is dropped, so "ready\nnot run"
// gives just "ready", and an empty file gives no lines. Reading on to the end also puts the shared
// position back where the follower's next write belongs.
std::vector<std::string> linesOf(std::FILE* file) {
  std::vector<std::string> lines(1);
  std::rewind(file);
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
    if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += static_cast<char>(c);
    }
  }
  lines.pop_back();
  return lines;
}

// `status --follow` through Kestrows that come, quit as they are asked to (the event loop ends, as
// at Ctrl+Q or SIGTERM, and the name goes) and vanish (the name goes with nothing said, as at a
// kill): each absence ends in one "not running" line, then the follower ends with 0 after a clean
// quit and 3 otherwise, or with --wait follows the next Kestrow.
TEST(CommandLine, StatusFollowSaysWhenKestrowIsNotRunning) {
  enum class Step { comes, follow, quits, vanishes };
  const std::string ready = "ready";
  const std::string away = "not running";
  const std::string readyJson =
      R"({"status":"initial","phase":null,"phaseIndex":null,"phaseCount":0,"remainingSeconds":0,)"
      R"("phaseTotalSeconds":0,"targetEndTime":null})";
  const std::string awayJson =
      R"({"status":"notRunning","phase":null,"phaseIndex":null,"phaseCount":0,"remainingSeconds":0,)"
      R"("phaseTotalSeconds":0,"targetEndTime":null})";
  // Each row holds the steps to play, the complete output expected and the exit status. In the
  // waiting case nobody is there at first, so "not running" comes first; each later arrival or
  // departure adds one line, and even the clean quit does not end the follower.
  const struct {
    const char* what;
    bool json;
    bool wait;
    std::vector<Step> steps;
    std::vector<std::string> lines;
    std::optional<int> status;  // nothing: still following
  } cases[] = {
      {"a clean quit", false, false, {Step::comes, Step::follow, Step::quits}, {ready, away}, 0},
      {"a vanished name", false, false, {Step::comes, Step::follow, Step::vanishes}, {ready, away}, 3},
      {"nobody at the start", false, false, {Step::follow}, {away}, 3},
      {"a clean quit, JSON", true, false, {Step::comes, Step::follow, Step::quits}, {readyJson, awayJson}, 0},
      {"a vanished name, JSON", true, false, {Step::comes, Step::follow, Step::vanishes}, {readyJson, awayJson}, 3},
      {"waiting through absences",
       false,
       true,
       {Step::follow, Step::comes, Step::vanishes, Step::comes, Step::quits, Step::comes},
       {away, ready, away, ready, away, ready},
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new bus for each case, so that no name or connection is carried over from the one before.
    testing::PrivateBus bus;
    std::unique_ptr<BusKestrow> kestrow;
    std::unique_ptr<StatusFollower> follower;
    std::FILE* out = std::tmpfile();
    // Waits up to ten seconds for the line while events are processed, as the follower and Kestrow
    // share this thread. It also returns true once the follower has ended, so a wrong last line
    // may pass here and is caught by the comparison of all lines after the steps.
    const auto lastIs = [&](const std::string& line) {
      return QTest::qWaitFor([&] {
        const auto lines = linesOf(out);
        return (!lines.empty() && lines.back() == line) || (follower && follower->status());
      }, 10000);
    };
    for (const Step step : c.steps) {
      switch (step) {
        case Step::comes:
          kestrow = std::make_unique<BusKestrow>(bus.connect());
          // Before the follower exists nothing writes to the file, so there is no line to wait
          // for.
          if (follower) {
            EXPECT_TRUE(lastIs(c.json ? readyJson : ready));
          }
          break;
        case Step::follow:
          follower = std::make_unique<StatusFollower>(bus.connect(), out, c.json, c.wait);
          follower->start();
          EXPECT_TRUE(lastIs(kestrow ? (c.json ? readyJson : ready) : (c.json ? awayJson : away)));
          break;
        case Step::quits:
          // As the program quits: its event loop ends, then the instance lets the name go.
          QTimer::singleShot(0, qApp, &QCoreApplication::quit);
          // Blocks until the quit queued above runs. Called directly before the loop started,
          // quit() would have no effect.
          QCoreApplication::exec();
          // Letting the name go explicitly after the loop has ended is what sets this step apart
          // from vanishing, where the object is simply destroyed. The follower must answer the
          // first with 0 and the second with 3.
          kestrow->instance.leave();
          kestrow.reset();
          EXPECT_TRUE(lastIs(c.json ? awayJson : away));
          break;
        case Step::vanishes:
          kestrow.reset();
          EXPECT_TRUE(lastIs(c.json ? awayJson : away));
          break;
      }
    }
    if (c.status) {
      // The last line may be seen before the status is set, so the status gets a wait of its own.
      EXPECT_TRUE(QTest::qWaitFor([&] { return follower->status().has_value(); }, 10000));
    }
    EXPECT_EQ(linesOf(out), c.lines);
    EXPECT_EQ(follower->status(), c.status);
    // The follower goes first: it would otherwise see Kestrow leave and add a line, and it must
    // not outlive the file it writes to.
    follower.reset();
    kestrow.reset();
    std::fclose(out);
  }
}

}  // namespace
}  // namespace kestrow
