/*
 * Runs exportHistory on files in a temporary directory and checks its exit status, output and
 * error text. Where phases are needed, HistoryRepositoryImpl writes them and is closed at the end
 * of its block, and exported then reads the same path as CSV or JSON. The CSV is compared whole,
 * so a new column or a changed order fails here.
 */
#include "remote/history_export.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>

#include "features/history/data/repositories/history_repository_impl.h"

namespace kestrow {
namespace {

// What `kestrow history` prints, and its exit status.
struct Printed {
  int status;
  std::string out;
  std::string err;
};

// Gives the command temporary files in place of its two output streams, so that what it writes can
// be read back; closing them in read also removes them.
Printed exported(const Command& command, const QString& path) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int status = exportHistory(command, path, out, err);
  const auto read = [](std::FILE* file) {
    std::string text;
    std::rewind(file);
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += static_cast<char>(c);
    std::fclose(file);
    return text;
  };
  return {status, read(out), read(err)};
}

// Builds a phase planned for 1500 s that runs for all of it, whatever its outcome, and so ends 25
// minutes after its start. Start and end share one offset, in seconds east of UTC.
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
  // Times use the phase's own offset: 08:00 UTC plus 3600 s prints as 09:00+01:00, and 09:00 UTC
  // minus 18000 s as 04:00-05:00. The second id gets a leading apostrophe because it begins with
  // an equals sign; its comma and quotes need a quoted field with the inner quotes doubled.
  EXPECT_EQ(csv.out,
            "session_id,phase,planned_seconds,start,end,seconds_run,outcome,long_break,seconds_added,seconds_away,left_out,seconds_trimmed\n"
            "a,focus,1500,2026-12-14T09:00:00+01:00,2026-12-14T09:25:00+01:00,1500,completed,false,0,0,false,0\n"
            "\"'=1+1,\"\"x\"\"\",breakTime,1500,2026-12-16T04:00:00-05:00,2026-12-16T04:25:00-05:00,1500,stopped,false,0,0,false,0\n");

  // Starting from 15 December drops the phase of the 14th. JSON keeps the id as recorded, with its
  // quotes escaped and no apostrophe.
  const Printed json =
      exported(Command{.kind = Command::Kind::history, .json = true, .since = QDate(2026, 12, 15)}, path);
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out,
            "[{\"sessionId\":\"=1+1,\\\"x\\\"\",\"phase\":\"breakTime\",\"plannedSeconds\":1500,"
            "\"start\":\"2026-12-16T04:00:00-05:00\",\"end\":\"2026-12-16T04:25:00-05:00\",\"secondsRun\":1500,"
            "\"outcome\":\"stopped\",\"longBreak\":false,\"secondsAdded\":0,\"secondsAway\":0,\"leftOut\":false,\"secondsTrimmed\":0}]\n");

  const QString none = dir.filePath("none.sqlite");
  const Printed empty = exported(Command{.kind = Command::Kind::history, .json = true}, none);
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "[]\n");
  EXPECT_FALSE(QFile::exists(none)) << "reading makes no file";

  // The file needs content, since an empty one counts as no history yet; these repeated bytes are
  // no SQLite database. Leaving the block closes the file, which puts them on disk before the
  // export.
  const QString damaged = dir.filePath("damaged.sqlite");
  {
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(8192, '\x5a'));
  }
  const Printed refused = exported(Command{.kind = Command::Kind::history}, damaged);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("kestrow: cannot read the history: "), std::string::npos) << refused.err;
  EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1);
}

// The phases the person fixed on the history page, as `kestrow history` shows them: each with its
// time away, left out or not, and trimmed by how much, in both forms.
TEST(CommandLine, HistoryShowsThePhasesFixedAndTheTimeAway) {
  QTemporaryDir dir;
  const QString path = dir.filePath("history.sqlite");
  {
    HistoryRepositoryImpl history(path);
    PhaseRecord away = phase("s", SessionPhaseType::focus, 1797235200, 3600, PhaseOutcome::completed);
    away.secondsAway = 720;
    ASSERT_EQ(history.record(away), std::nullopt);
    ASSERT_EQ(history.record(phase("s", SessionPhaseType::focus, 1797237000, 3600, PhaseOutcome::completed)),
              std::nullopt);
    // Cuts the first phase to 1200 s. The output still gives 1500 as the seconds run and reports
    // the difference, 300, as trimmed.
    ASSERT_EQ(history.trimFocus("s", away.start, 1200), std::nullopt);
    // Both phases belong to session s, so the start time is what picks out the second one, and it
    // has to equal the start recorded above.
    ASSERT_EQ(history.setLeftOut({"s", platform::DateTime{1797237000LL * 1'000'000, false}}, true), std::nullopt);
  }
  const Printed csv = exported(Command{.kind = Command::Kind::history}, path);
  EXPECT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out,
            "session_id,phase,planned_seconds,start,end,seconds_run,outcome,long_break,seconds_added,seconds_away,"
            "left_out,seconds_trimmed\n"
            "s,focus,1500,2026-12-14T09:00:00+01:00,2026-12-14T09:25:00+01:00,1500,completed,false,0,720,false,300\n"
            "s,focus,1500,2026-12-14T09:30:00+01:00,2026-12-14T09:55:00+01:00,1500,completed,false,0,0,true,0\n");
  const Printed json = exported(Command{.kind = Command::Kind::history, .json = true}, path);
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find(R"("secondsAway":720,"leftOut":false,"secondsTrimmed":300})"), std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find(R"("secondsAway":0,"leftOut":true,"secondsTrimmed":0})"), std::string::npos) << json.out;
}

// `kestrow history` only reads: an absent or empty history stays absent or empty, reads as no
// phases, and the command says that there is no history yet.
TEST(CommandLine, HistoryReadsWithoutWritingAndSaysWhenThereIsNone) {
  QTemporaryDir dir;
  const QString empty = dir.filePath("empty.sqlite");
  QFile(empty).open(QIODevice::WriteOnly);
  // The flag says whether the file is there before the export, and so whether it must be there
  // afterwards.
  const std::pair<QString, bool> cases[] = {{dir.filePath("absent.sqlite"), false}, {empty, true}};
  for (const auto& [path, exists] : cases) {
    for (const bool json : {false, true}) {
      SCOPED_TRACE(path.toStdString() + (json ? " as JSON" : " as CSV"));
      const Printed printed = exported(Command{.kind = Command::Kind::history, .json = json}, path);
      EXPECT_EQ(printed.status, 0);
      EXPECT_EQ(printed.out, json ? "[]\n" : "session_id,phase,planned_seconds,start,end,seconds_run,outcome,long_break,seconds_added,seconds_away,left_out,seconds_trimmed\n");
      // The notice goes to the error stream, so the output stays a bare CSV header or an empty
      // JSON array that a program can parse.
      EXPECT_EQ(printed.err, "kestrow: there is no history yet: no phase has been kept in " + path.toStdString() + "\n");
      EXPECT_EQ(QFile::exists(path), exists);
      // QFileInfo gives 0 for a file that does not exist, so this holds in both cases.
      EXPECT_EQ(QFileInfo(path).size(), 0);
    }
  }
  // Catches anything the four exports leave beside the empty file, such as a journal made by
  // SQLite.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"empty.sqlite"});
}

}  // namespace
}  // namespace kestrow
