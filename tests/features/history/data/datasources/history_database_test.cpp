#include "features/history/data/datasources/history_database.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QSqlError>
#include <QVariant>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <memory>

#include "features/history/data/datasources/history_schema.h"
#include "features/history/data/repositories/history_repository_impl.h"
#include "features/history/domain/usecases/get_history_overview_usecase.h"
#include "features/history/domain/usecases/local_calendar.h"
#include "features/history/data/history_faults.h"
#include "features/history/seeded_history.h"
#include "platform/support/own_file.h"

namespace kestrow {
namespace {

using Kind = HistoryProblem::Kind;

QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// Runs `statements` on `path` through a connection of the test's own, as another program would.
void runOn(const QString& path, std::initializer_list<const char*> statements) {
  {
    auto db = QSqlDatabase::addDatabase("QSQLITE", "outside");
    db.setDatabaseName(path);
    ASSERT_TRUE(db.open());
    QSqlQuery query(db);
    for (const char* statement : statements) ASSERT_TRUE(query.exec(statement)) << statement;
  }
  QSqlDatabase::removeDatabase("outside");
}

// A history at `path` holding the seeded phases, closed again.
void seedHistory(const QString& path) {
  HistoryRepositoryImpl history(path);
  for (const auto& [name, phase] : testing::seededPhases())
    ASSERT_EQ(history.record(phase), std::nullopt) << name;
}

using testing::LockHolder;
using testing::Unwritable;

TEST(HistoryDatabase, GivesAnEmptyFileTheSchemaAndKeepsThePhasesAcrossReopening) {
  QTemporaryDir dir;
  const QString path = dir.filePath("history.sqlite");
  writeBytes(path, {});  // version 0: SQLite reads an empty file as an empty database
  {
    HistoryDatabase database(path);
    ASSERT_TRUE(database.ready());
    EXPECT_EQ(database.openingProblem(), std::nullopt);
    QSqlQuery query(database.connection());
    ASSERT_TRUE(query.exec("PRAGMA user_version") && query.next());
    EXPECT_EQ(query.value(0).toInt(), history_schema::latestVersion());
    ASSERT_TRUE(query.exec("PRAGMA journal_mode") && query.next());
    EXPECT_EQ(query.value(0).toString(), "wal");
    ASSERT_TRUE(query.exec("SELECT name FROM sqlite_schema WHERE type = 'index' ORDER BY name"));
    QStringList indexes;
    while (query.next()) indexes << query.value(0).toString();
    EXPECT_EQ(indexes, QStringList({"completed_focus_days", "phases_by_day", "phases_once"}));
  }
  seedHistory(path);
  HistoryRepositoryImpl reopened(path);
  EXPECT_EQ(reopened.status(), std::nullopt);
  const auto all = reopened.phasesSince(std::nullopt);
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(all.value().size(), testing::seededPhases().size());
}

// Every file Kestrow cannot use is reported in one line, never written, never removed; the phase
// being saved is refused with the same problem and nothing throws. A file that can still be read
// still gives the page its figures.
// A save only appends to the log; the log is folded into the file a moment after every
// writesPerCheckpoint saves, on the event loop, never inside a save.
TEST(HistoryDatabase, FoldsTheLogIntoTheFileAfterTheSavesNotDuringThem) {
  QTemporaryDir dir;
  const QString path = dir.filePath("history.sqlite");
  HistoryRepositoryImpl history(path);
  ASSERT_EQ(history.status(), std::nullopt);
  const qint64 before = QFileInfo(path).size();
  auto phase = testing::seededPhases().at("tue31 first");
  for (int index = 0; index < HistoryDatabase::writesPerCheckpoint; ++index) {
    phase.start = phase.start.add(std::chrono::hours(1));
    ASSERT_EQ(history.record(phase), std::nullopt);
  }
  EXPECT_EQ(QFileInfo(path).size(), before) << "a save checkpointed the log";
  EXPECT_GT(QFileInfo(path + "-wal").size(), 0);
  QTest::qWait(HistoryDatabase::checkpointDelayMs + 500);
  EXPECT_GT(QFileInfo(path).size(), before) << "the log was not folded in after the saves";
  const auto all = history.phasesSince(std::nullopt);
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(all.value().size(), std::size_t{HistoryDatabase::writesPerCheckpoint});
}

TEST(HistoryDatabase, ReportsEveryFaultAndLeavesTheFileAsItWas) {
  struct Case {
    const char* name;
    // Makes the fault at `path` inside `dir`; the result undoes what must be undone, and is nullopt
    // when the fault cannot be made on this machine.
    std::function<std::optional<std::shared_ptr<void>>(const QString& dir, const QString& path)> make;
    std::optional<Kind> onOpening;  // status() right after opening
    Kind onRecord;
    bool readable;  // the overview can still be read
  };
  const auto seeded = [](const QString&, const QString& path) { seedHistory(path); };
  const auto unwritable = [](const QString& path) -> std::optional<std::shared_ptr<void>> {
    auto made = std::make_shared<Unwritable>(path);
    if (!made->effective()) return std::nullopt;
    return made;
  };
  const Case cases[] = {
      {"garbage bytes",
       [](const QString&, const QString& path) -> std::optional<std::shared_ptr<void>> {
         QByteArray garbage;
         for (int i = 0; i < 8192; ++i) garbage.append(static_cast<char>((i * 7919) % 251));
         writeBytes(path, garbage);
         return nullptr;
       },
       Kind::corrupt, Kind::corrupt, false},
      {"a truncated file",
       [&](const QString& dir, const QString& path) -> std::optional<std::shared_ptr<void>> {
         seeded(dir, path);
         runOn(path, {"PRAGMA wal_checkpoint(TRUNCATE)"});
         const QByteArray whole = bytesOf(path);
         writeBytes(path, whole.left(whole.size() / 2));
         return nullptr;
       },
       Kind::corrupt, Kind::corrupt, false},
      {"a newer version",
       [&](const QString& dir, const QString& path) -> std::optional<std::shared_ptr<void>> {
         seeded(dir, path);
         const std::string newer = "PRAGMA user_version = " + std::to_string(history_schema::latestVersion() + 1);
         runOn(path, {newer.c_str()});
         return nullptr;
       },
       Kind::newerVersion, Kind::newerVersion, false},
      {"another program's database",
       [](const QString&, const QString& path) -> std::optional<std::shared_ptr<void>> {
         runOn(path, {"CREATE TABLE notes (text TEXT)", "INSERT INTO notes VALUES ('keep me')"});
         return nullptr;
       },
       Kind::corrupt, Kind::corrupt, false},
      {"a read-only file",
       [&](const QString& dir, const QString& path) -> std::optional<std::shared_ptr<void>> {
         seeded(dir, path);
         return unwritable(path);
       },
       Kind::readOnly, Kind::readOnly, true},
      {"a read-only folder with a history",
       [&](const QString& dir, const QString& path) -> std::optional<std::shared_ptr<void>> {
         seeded(dir, path);
         return unwritable(dir);
       },
       Kind::readOnly, Kind::readOnly, false},
      {"a read-only folder without one",
       [&](const QString& dir, const QString&) -> std::optional<std::shared_ptr<void>> {
         return unwritable(dir);
       },
       Kind::readOnly, Kind::readOnly, false},
      {"locked by another program",
       [&](const QString& dir, const QString& path) -> std::optional<std::shared_ptr<void>> {
         seeded(dir, path);
         return std::make_shared<LockHolder>(path);
       },
       std::nullopt, Kind::locked, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkdir("Kestrow"));
    const QString dir = root.filePath("Kestrow");
    const QString path = dir + "/history.sqlite";
    const auto undo = c.make(dir, path);
    if (!undo) {
      ADD_FAILURE() << "the fault cannot be made on this file system (root needs chattr +i)";
      continue;
    }
    const QByteArray before = bytesOf(path);
    {
      HistoryRepositoryImpl history(path);
      const auto opening = history.status();
      EXPECT_EQ(opening ? std::optional(opening->kind) : std::nullopt, c.onOpening)
          << (opening ? opening->message : "no problem");
      const auto recorded = history.record(testing::seededPhases().at("tue31 first"));
      ASSERT_TRUE(recorded.has_value());
      EXPECT_EQ(recorded->kind, c.onRecord) << recorded->message;
      EXPECT_EQ(recorded->message.find('\n'), std::string::npos) << recorded->message;
      EXPECT_NE(recorded->message.find(path.toStdString()), std::string::npos) << recorded->message;
      EXPECT_EQ(history.status(), recorded);
      const auto overview = GetHistoryOverviewUseCase(history)(QDate(2026, 3, 31));
      EXPECT_EQ(overview.ok(), c.readable) << (overview.ok() ? "read" : overview.problem().message);
      EXPECT_FALSE(history.clear() == std::nullopt);
    }
    EXPECT_EQ(bytesOf(path), before);
  }
}

// The phases a history of the first version holds: the seeded ones, and then what that version
// could not keep is tried on it once it is brought forward.
std::vector<PhaseRecord> seededInOrder() {
  std::vector<PhaseRecord> phases;
  for (const auto& [name, phase] : testing::seededPhases()) phases.push_back(phase);
  std::sort(phases.begin(), phases.end(), [](const auto& a, const auto& b) {
    return a.start.microsecondsSinceEpoch < b.start.microsecondsSinceEpoch;
  });
  return phases;
}

// A history of `version` (1 or 2) at `path`, made as Kestrow made it then: the steps' statements
// up to it (a step, once released, never changes), in WAL mode, with the seeded phases saved
// through that version's insert, and its log folded in, so that its bytes are the whole of it.
void makeOldHistory(const QString& path, int version) {
  ASSERT_TRUE(version == 1 || version == 2);
  {
    auto db = QSqlDatabase::addDatabase("QSQLITE", "old");
    db.setDatabaseName(path);
    ASSERT_TRUE(db.open());
    QSqlQuery query(db);
    ASSERT_TRUE(query.exec("PRAGMA journal_mode = WAL"));
    ASSERT_TRUE(query.exec("BEGIN IMMEDIATE"));
    for (const auto& step : history_schema::steps()) {
      if (step.version > version) break;
      for (const char* statement : step.statements) ASSERT_TRUE(query.exec(statement)) << statement;
    }
    ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA user_version = %1").arg(version)));
    ASSERT_TRUE(query.exec("COMMIT"));
    for (const auto& phase : seededInOrder()) {
      query.prepare(version == 1
                        ? "INSERT OR IGNORE INTO phases (session_id, phase_type, planned_seconds, start_utc_us, "
                          "start_offset_s, start_day, end_utc_us, end_offset_s, seconds_run, outcome) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                        : "INSERT OR IGNORE INTO phases (session_id, phase_type, planned_seconds, start_utc_us, "
                          "start_offset_s, start_day, end_utc_us, end_offset_s, seconds_run, outcome, long_break, "
                          "seconds_added) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
      query.addBindValue(QString::fromStdString(phase.sessionId));
      query.addBindValue(phase.type == SessionPhaseType::focus ? "focus" : "break");
      query.addBindValue(qlonglong{phase.plannedSeconds});
      query.addBindValue(qlonglong{phase.start.microsecondsSinceEpoch});
      query.addBindValue(phase.startOffsetSeconds);
      query.addBindValue(qlonglong{local_calendar::julianDayAt(phase.start, phase.startOffsetSeconds)});
      query.addBindValue(qlonglong{phase.end.microsecondsSinceEpoch});
      query.addBindValue(phase.endOffsetSeconds);
      query.addBindValue(qlonglong{phase.secondsRun});
      query.addBindValue(QString::fromStdString(toString(phase.outcome)));
      if (version == 2) {
        query.addBindValue(phase.longBreak ? 1 : 0);
        query.addBindValue(qlonglong{phase.secondsAdded});
      }
      ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
    }
    ASSERT_TRUE(query.exec("PRAGMA wal_checkpoint(TRUNCATE)"));
    if (version == 1) {
      // A phase that version could not hold, refused by it as by any file of it.
      ASSERT_FALSE(query.exec(
          "INSERT INTO phases (session_id, phase_type, planned_seconds, start_utc_us, start_offset_s, start_day, "
          "end_utc_us, end_offset_s, seconds_run, outcome) VALUES ('x', 'focus', 1, 0, 0, 0, 0, 0, 0, 'skipped')"));
    }
  }
  QSqlDatabase::removeDatabase("old");
}

void makeVersionOneHistory(const QString& path) { makeOldHistory(path, 1); }

// What another program reads of the file: its version, its tables and indexes with their SQL,
// and each row of phases by id.
struct FileSchema {
  int version = -1;
  QStringList objects;
  std::vector<QString> rows;
};
FileSchema schemaOf(const QString& path) {
  FileSchema found;
  {
    auto db = QSqlDatabase::addDatabase("QSQLITE", "schema");
    db.setDatabaseName(path);
    db.setConnectOptions("QSQLITE_OPEN_READONLY");
    if (db.open()) {
      QSqlQuery query(db);
      if (query.exec("PRAGMA user_version") && query.next()) found.version = query.value(0).toInt();
      query.exec("SELECT type || ' ' || name FROM sqlite_schema ORDER BY name");
      while (query.next()) found.objects << query.value(0).toString();
      query.exec("SELECT id, session_id, start_utc_us, outcome, seconds_run FROM phases ORDER BY id");
      while (query.next()) {
        found.rows.push_back(QStringLiteral("%1 %2 %3 %4 %5")
                                 .arg(query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                                      query.value(3).toString(), query.value(4).toString()));
      }
    }
  }
  QSqlDatabase::removeDatabase("schema");
  return found;
}

// Phases the person skipped, extended or took as long breaks, which only the second version keeps.
std::vector<PhaseRecord> newKindsOfPhase() {
  PhaseRecord skipped = testing::phaseAt("2026-03-31T11:00", testing::focus, 420, PhaseOutcome::skipped, "new");
  PhaseRecord extended = testing::phaseAt("2026-03-31T11:07", testing::focus, 1800, PhaseOutcome::completed, "new");
  extended.secondsAdded = 300;
  PhaseRecord longBreak = testing::phaseAt("2026-03-31T11:37", testing::breakTime, 960, PhaseOutcome::skipped, "new");
  longBreak.plannedSeconds = 900;
  longBreak.longBreak = true;
  longBreak.secondsAdded = 60;
  return {skipped, extended, longBreak};
}

// A history of today's first version is brought forward in place, once: every row stays, with
// its id, read back as it went in and as neither long break nor extended; the indexes are there
// again; the new kinds of phase are kept and read back whole, across reopening. Read only (as
// `kestrow history` reads), the same file reads alike and stays of its version byte for byte.
TEST(HistoryDatabase, BringsAFileOfTheFirstVersionForwardInPlaceKeepingEveryPhase) {
  QTemporaryDir dir;
  const QString path = dir.filePath("history.sqlite");
  makeVersionOneHistory(path);
  const FileSchema before = schemaOf(path);
  ASSERT_EQ(before.version, 1);
  ASSERT_EQ(before.rows.size(), testing::seededPhases().size());
  const QByteArray bytes = bytesOf(path);
  {
    HistoryRepositoryImpl reading(path, HistoryDatabase::Access::readOnly);
    EXPECT_EQ(reading.status(), std::nullopt) << reading.status()->message;
    const auto all = reading.phasesSince(std::nullopt);
    ASSERT_TRUE(all.ok()) << all.problem().message;
    EXPECT_EQ(all.value(), seededInOrder());
    testing::expectSeededOverviews(reading);
  }
  EXPECT_EQ(bytesOf(path), bytes) << "read only, and still changed";

  {
    HistoryRepositoryImpl history(path);
    EXPECT_EQ(history.status(), std::nullopt) << history.status()->message;
    const auto all = history.phasesSince(std::nullopt);
    ASSERT_TRUE(all.ok()) << all.problem().message;
    EXPECT_EQ(all.value(), seededInOrder());
    testing::expectSeededOverviews(history);
    for (const auto& phase : newKindsOfPhase()) EXPECT_EQ(history.record(phase), std::nullopt) << toString(phase);
  }
  const FileSchema after = schemaOf(path);
  EXPECT_EQ(after.version, history_schema::latestVersion());
  EXPECT_EQ(after.objects, before.objects) << "the same table and indexes, by name";
  ASSERT_EQ(after.rows.size(), before.rows.size() + newKindsOfPhase().size());
  EXPECT_EQ(std::vector<QString>(after.rows.begin(), after.rows.begin() + static_cast<std::ptrdiff_t>(before.rows.size())),
            before.rows)
      << "every row of version 1, with its id";

  HistoryRepositoryImpl reopened(path);
  EXPECT_EQ(reopened.status(), std::nullopt);
  auto expected = seededInOrder();
  for (const auto& phase : newKindsOfPhase()) expected.push_back(phase);
  std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
    return a.start.microsecondsSinceEpoch < b.start.microsecondsSinceEpoch;
  });
  EXPECT_EQ(reopened.phasesSince(std::nullopt).value(), expected);
  EXPECT_EQ(schemaOf(path).version, history_schema::latestVersion()) << "brought forward once";

  // What the second version's constraints keep out, a hand-edited file included.
  PhaseRecord longFocus = newKindsOfPhase()[1];
  longFocus.longBreak = true;
  ASSERT_TRUE(reopened.record(longFocus).has_value());
  runOn(path, {"PRAGMA ignore_check_constraints = 0"});
  {
    auto db = QSqlDatabase::addDatabase("QSQLITE", "edit");
    db.setDatabaseName(path);
    ASSERT_TRUE(db.open());
    QSqlQuery query(db);
    for (const char* nonsense :
         {"UPDATE phases SET long_break = 1 WHERE phase_type = 'focus'", "UPDATE phases SET long_break = 2",
          "UPDATE phases SET seconds_added = -1", "UPDATE phases SET outcome = 'abandoned'"}) {
      EXPECT_FALSE(query.exec(nonsense)) << nonsense;
    }
  }
  QSqlDatabase::removeDatabase("edit");
}

// A phase the person was away during, one they left out and one they trimmed: what only the
// third version keeps.
std::vector<PhaseRecord> fixedKindsOfPhase() {
  PhaseRecord away = testing::phaseAt("2026-12-30T14:00", testing::focus, 1500, PhaseOutcome::completed, "fixed");
  away.end = away.end.add(std::chrono::minutes(12));
  away.secondsAway = 720;
  PhaseRecord leftOut = testing::phaseAt("2026-12-30T14:37", testing::breakTime, 300, PhaseOutcome::completed, "fixed");
  leftOut.leftOut = true;
  PhaseRecord trimmed = testing::phaseAt("2026-12-30T14:42", testing::focus, 1500, PhaseOutcome::completed, "fixed");
  trimmed.secondsTrimmed = 300;
  return {away, leftOut, trimmed};
}

// A history of the second version is brought forward in place: every row stays, with its id,
// read back as it went in, as never away nor fixed; read only, it reads alike and stays as it
// was byte for byte. The time away and the fixes are then kept, read back whole across
// reopening, and fixed again through the history; what the third version's constraints keep out
// stays out, a hand-edited file included.
TEST(HistoryDatabase, BringsAFileOfTheSecondVersionForwardInPlaceKeepingEveryPhase) {
  QTemporaryDir dir;
  const QString path = dir.filePath("history.sqlite");
  makeOldHistory(path, 2);
  const FileSchema before = schemaOf(path);
  ASSERT_EQ(before.version, 2);
  ASSERT_EQ(before.rows.size(), testing::seededPhases().size());
  const QByteArray bytes = bytesOf(path);
  {
    HistoryRepositoryImpl reading(path, HistoryDatabase::Access::readOnly);
    EXPECT_EQ(reading.status(), std::nullopt) << reading.status()->message;
    EXPECT_EQ(reading.phasesSince(std::nullopt).value(), seededInOrder());
    testing::expectSeededOverviews(reading);
  }
  EXPECT_EQ(bytesOf(path), bytes) << "read only, and still changed";
  {
    HistoryRepositoryImpl history(path);
    EXPECT_EQ(history.status(), std::nullopt) << history.status()->message;
    EXPECT_EQ(history.phasesSince(std::nullopt).value(), seededInOrder());
    testing::expectSeededOverviews(history);
    for (const auto& phase : fixedKindsOfPhase()) EXPECT_EQ(history.record(phase), std::nullopt) << toString(phase);
  }
  const FileSchema after = schemaOf(path);
  EXPECT_EQ(after.version, 3);
  EXPECT_EQ(after.objects, before.objects);
  ASSERT_EQ(after.rows.size(), before.rows.size() + fixedKindsOfPhase().size());
  EXPECT_EQ(std::vector<QString>(after.rows.begin(), after.rows.begin() + static_cast<std::ptrdiff_t>(before.rows.size())),
            before.rows)
      << "every row of version 2, with its id";

  HistoryRepositoryImpl reopened(path);
  auto expected = seededInOrder();
  for (const auto& phase : fixedKindsOfPhase()) expected.push_back(phase);
  EXPECT_EQ(reopened.phasesSince(std::nullopt).value(), expected);

  // Fixed through the history: the trim undone by counting every second again, the break counted
  // again, the first phase trimmed to nothing, and the whole session left out.
  const auto fixed = fixedKindsOfPhase();
  EXPECT_EQ(reopened.trimFocus("fixed", fixed[2].start, 1500), std::nullopt);
  EXPECT_EQ(reopened.setLeftOut({"fixed", fixed[1].start}, false), std::nullopt);
  EXPECT_EQ(reopened.trimFocus("fixed", fixed[0].start, 0), std::nullopt);
  auto read = reopened.phasesSince(QDate(2026, 12, 30)).value();
  ASSERT_EQ(read.size(), 3U);
  EXPECT_EQ(read[0].secondsTrimmed, 1500);
  EXPECT_FALSE(read[1].leftOut);
  EXPECT_EQ(read[2].secondsTrimmed, 0);
  EXPECT_EQ(reopened.setLeftOut({"fixed", std::nullopt}, true), std::nullopt);
  read = reopened.phasesSince(QDate(2026, 12, 30)).value();
  for (const auto& phase : read) EXPECT_TRUE(phase.leftOut);
  EXPECT_EQ(reopened.setLeftOut({"fixed", std::nullopt}, false), std::nullopt);
  read = reopened.phasesSince(QDate(2026, 12, 30)).value();
  for (const auto& phase : read) EXPECT_FALSE(phase.leftOut);

  // Refused, and nothing changed: no such phase or session, a break trimmed, more than it ran,
  // less than nothing, and records no one could have.
  const auto untouched = reopened.phasesSince(std::nullopt).value();
  EXPECT_TRUE(reopened.setLeftOut({"no such session", std::nullopt}, true).has_value());
  EXPECT_TRUE(reopened.setLeftOut({"fixed", fixed[0].start.add(std::chrono::seconds(1))}, true).has_value());
  EXPECT_TRUE(reopened.trimFocus("fixed", fixed[1].start, 0).has_value()) << "a break has no focus to trim";
  EXPECT_TRUE(reopened.trimFocus("fixed", fixed[2].start, 1501).has_value());
  EXPECT_TRUE(reopened.trimFocus("fixed", fixed[2].start, -1).has_value());
  EXPECT_TRUE(reopened.trimFocus("fixed", fixed[2].start, std::numeric_limits<std::int64_t>::min()).has_value());
  EXPECT_EQ(reopened.phasesSince(std::nullopt).value(), untouched);
  for (auto nonsense : {fixed[0], fixed[1], fixed[2]}) {
    nonsense.sessionId = "nonsense";
    if (nonsense.type == SessionPhaseType::focus) {
      nonsense.secondsTrimmed = nonsense.secondsRun + 1;
    } else {
      nonsense.secondsTrimmed = 1;
    }
    EXPECT_TRUE(reopened.record(nonsense).has_value()) << toString(nonsense);
    nonsense.secondsTrimmed = 0;
    nonsense.secondsAway = -1;
    EXPECT_TRUE(reopened.record(nonsense).has_value()) << toString(nonsense);
  }
  {
    auto db = QSqlDatabase::addDatabase("QSQLITE", "edit");
    db.setDatabaseName(path);
    ASSERT_TRUE(db.open());
    QSqlQuery query(db);
    for (const char* nonsense :
         {"UPDATE phases SET seconds_away = -1", "UPDATE phases SET left_out = 2",
          "UPDATE phases SET seconds_trimmed = 1 WHERE phase_type = 'break'",
          "UPDATE phases SET seconds_trimmed = seconds_run + 1", "UPDATE phases SET seconds_trimmed = -1"}) {
      EXPECT_FALSE(query.exec(nonsense)) << nonsense;
    }
  }
  QSqlDatabase::removeDatabase("edit");
}

// A file of a newer version than this Kestrow's is left alone whether it is opened for writing or
// only read (`kestrow history`), and says so.
TEST(HistoryDatabase, RefusesAFileOfANewerVersionForReadingToo) {
  QTemporaryDir dir;
  const QString path = dir.filePath("history.sqlite");
  seedHistory(path);
  const std::string newer = "PRAGMA user_version = " + std::to_string(history_schema::latestVersion() + 1);
  runOn(path, {newer.c_str(), "PRAGMA wal_checkpoint(TRUNCATE)"});
  const QByteArray bytes = bytesOf(path);
  for (const auto access : {HistoryDatabase::Access::readWrite, HistoryDatabase::Access::readOnly}) {
    HistoryRepositoryImpl history(path, access);
    ASSERT_TRUE(history.status().has_value());
    EXPECT_EQ(history.status()->kind, Kind::newerVersion) << history.status()->message;
    EXPECT_NE(history.status()->message.find("version " + std::to_string(history_schema::latestVersion() + 1)),
              std::string::npos)
        << history.status()->message;
    EXPECT_FALSE(history.phasesSince(std::nullopt).ok());
  }
  EXPECT_EQ(bytesOf(path), bytes);
}

// A step forward that fails (another program's lock, a read-only file, a full disk, or half-way
// through, on a view of the user's) leaves the file as it was, of its version, and says why; its phases still show, and no phase is written
// into it meanwhile. Once the fault is gone, the next save brings it forward and is kept. So for a
// file of each older version.
TEST(HistoryDatabase, AFailedStepForwardLeavesTheFileAsItWasAndIsTriedAgain) {
  struct Case {
    const char* name;
    // Makes the fault on the history of `version` at `path`, in `dir`; the result undoes it, or is
    // empty when the fault cannot be made here.
    std::function<std::function<void()>(const QString& dir, const QString& path, int version)> make;
    Kind kind;
  };
  const Case cases[] = {
      {"locked by another program",
       [](const QString&, const QString& path, int) -> std::function<void()> {
         auto holder = std::make_shared<LockHolder>(path);
         return [holder] { holder->undo(); };
       },
       Kind::locked},
      {"a read-only file",
       [](const QString&, const QString& path, int) -> std::function<void()> {
         auto made = std::make_shared<Unwritable>(path);
         if (!made->effective()) return {};
         return [made] { made->undo(); };
       },
       Kind::readOnly},
      {"a full disk", nullptr, Kind::full},
      // From version 1, the step has dropped the old table when renaming the new one finds the
      // view naming it gone; from version 2, the step has added two columns when the third is
      // found there already, the user's own: a failure half-way, which the one transaction undoes.
      {"half-way, on a view or a column of the user's own",
       [](const QString&, const QString& path, int version) -> std::function<void()> {
         if (version == 1) {
           runOn(path, {"CREATE VIEW mine AS SELECT session_id FROM phases", "PRAGMA wal_checkpoint(TRUNCATE)"});
           return [path] { runOn(path, {"DROP VIEW mine"}); };
         }
         runOn(path, {"ALTER TABLE phases ADD COLUMN seconds_trimmed TEXT", "PRAGMA wal_checkpoint(TRUNCATE)"});
         return [path] { runOn(path, {"ALTER TABLE phases DROP COLUMN seconds_trimmed"}); };
       },
       Kind::unavailable},
  };
  for (const int version : {1, 2})
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", from version " + std::to_string(version));
    QTemporaryDir root;
    const QString dir = root.filePath("Kestrow");
    ASSERT_TRUE(QDir().mkpath(dir));
    std::shared_ptr<testing::FullDisk> disk;
    if (c.kind == Kind::full) {
      if (const auto whyNot = testing::FullDisk::whyNot(); !whyNot.empty()) {
        std::printf("[  SKIPPED ] %s: %s\n", c.name, whyNot.c_str());
        continue;
      }
    }
    // The full disk is a file system of its own, mounted before the history is made on it.
    std::function<void()> undo;
    const QString path = dir + "/history.sqlite";
    if (c.kind == Kind::full) {
      auto mounted = std::make_shared<testing::FullDisk>(dir);
      ASSERT_TRUE(mounted->mounted());
      ::chmod(QFile::encodeName(dir).constData(), 0700);
      makeOldHistory(path, version);
      // A reader of its own keeps the log's index file in place, as another Kestrow reading the
      // history would: on a disk too full to make that file, not even reading could start.
      auto reader = QSqlDatabase::addDatabase("QSQLITE", "reader");
      reader.setDatabaseName(path);
      ASSERT_TRUE(reader.open());
      ASSERT_TRUE(QSqlQuery(reader).exec("SELECT count(*) FROM phases"));
      mounted->fill();
      undo = [mounted] { mounted->makeRoom(); };
      disk = mounted;
    } else {
      makeOldHistory(path, version);
      undo = c.make(dir, path, version);
      if (!undo) {
        ADD_FAILURE() << "the fault cannot be made on this file system (root needs chattr +i)";
        continue;
      }
    }
    const QByteArray bytes = bytesOf(path);
    const FileSchema before = schemaOf(path);
    {
      HistoryRepositoryImpl history(path);
      ASSERT_TRUE(history.status().has_value());
      EXPECT_EQ(history.status()->kind, c.kind) << history.status()->message;
      EXPECT_NE(history.status()->message.find(path.toStdString()), std::string::npos) << history.status()->message;
      EXPECT_EQ(bytesOf(path), bytes) << "the failed step changed the file";
      EXPECT_EQ(schemaOf(path).version, version);
      const auto all = history.phasesSince(std::nullopt);
      ASSERT_TRUE(all.ok()) << all.problem().message;
      EXPECT_EQ(all.value(), seededInOrder());
      ASSERT_TRUE(history.status().has_value()) << "a read hid why the file was not brought forward";
      EXPECT_EQ(history.status()->kind, c.kind);

      const auto refused = history.record(newKindsOfPhase()[0]);
      ASSERT_TRUE(refused.has_value());
      EXPECT_EQ(refused->kind, c.kind) << refused->message;
      EXPECT_EQ(bytesOf(path), bytes) << "a save went into the file of the old version";
      EXPECT_EQ(schemaOf(path).rows, before.rows);

      undo();
      for (const auto& phase : newKindsOfPhase()) EXPECT_EQ(history.record(phase), std::nullopt) << toString(phase);
      EXPECT_EQ(history.status(), std::nullopt);
      EXPECT_EQ(history.phasesSince(std::nullopt).value().size(), seededInOrder().size() + newKindsOfPhase().size());
    }
    if (disk) {
      QSqlDatabase::database("reader").close();
      QSqlDatabase::removeDatabase("reader");
    }
    EXPECT_EQ(schemaOf(path).version, history_schema::latestVersion());
    const auto kept = HistoryRepositoryImpl(path).phasesSince(QDate(2026, 3, 31)).value();
    for (const auto& phase : newKindsOfPhase()) {
      EXPECT_NE(std::find(kept.begin(), kept.end(), phase), kept.end()) << toString(phase);
    }
  }
}

// What a folder holds, names and bytes, to show that nothing was made, changed or removed.
std::map<QString, QByteArray> contentsOf(const QString& folder) {
  std::map<QString, QByteArray> found;
  for (const auto& entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    found[entry.fileName()] = entry.isSymLink() ? "-> " + QFile::encodeName(entry.symLinkTarget())
                              : entry.isDir()   ? QByteArray("<folder>")
                                                : bytesOf(entry.filePath());
  }
  return found;
}

unsigned modeOf(const QString& path) {
  struct stat status {};
  return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? (status.st_mode & 07777) : 0u;
}

// The history never follows a symbolic link at its file's place or its folder's, nor uses a folder
// others may write to (where they could plant one): it says why, reads and writes nothing, and
// makes nothing, there or at a link's target. For reading only as much as for writing.
TEST(HistoryDatabase, NeverFollowsALinkItDidNotMakeNorUsesAFolderOthersMayWrite) {
  struct Case {
    const char* name;
    // Makes the trap for the history at `path` (in `root`'s data/Kestrow); an empty result when
    // it can be made, else why not.
    std::function<std::string(const QString& root, const QString& path)> make;
    const char* said;  // part of the problem's message
  };
  const auto folderOf = [](const QString& path) { return QFileInfo(path).path(); };
  const Case cases[] = {
      {"a link to another program's file",
       [&](const QString& root, const QString& path) {
         QDir().mkpath(folderOf(path));
         writeBytes(root + "/other.db", "another program's bytes");
         QFile::link(root + "/other.db", path);
         return std::string();
       },
       "is a symbolic link"},
      {"a dangling link",
       [&](const QString& root, const QString& path) {
         QDir().mkpath(folderOf(path));
         QFile::link(root + "/made-by-no-one.db", path);
         return std::string();
       },
       "is a symbolic link"},
      {"a link at the folder's place",
       [&](const QString& root, const QString& path) {
         QDir().mkpath(root + "/elsewhere");
         QDir().mkpath(root + "/data");
         QFile::link(root + "/elsewhere", folderOf(path));
         return std::string();
       },
       "is a symbolic link"},
      {"a folder everyone may write to",
       [&](const QString&, const QString& path) {
         QDir().mkpath(folderOf(path));
         ::chmod(QFile::encodeName(folderOf(path)).constData(), 01777);
         return std::string();
       },
       "can be written by other users"},
      {"a folder a shared group may write to",
       [&](const QString&, const QString& path) {
         // A group of the user's own may write (see below); nogroup is shared by many.
         if (geteuid() != 0) return std::string("only root can give a folder to a group that is not its own");
         QDir().mkpath(folderOf(path));
         const QByteArray folder = QFile::encodeName(folderOf(path));
         return ::chown(folder.constData(), static_cast<uid_t>(-1), 65534) == 0 && ::chmod(folder.constData(), 0770) == 0
                    ? std::string()
                    : std::string("chown failed");
       },
       "can be written by other users"},
      {"another user's folder",
       [&](const QString&, const QString& path) {
         if (geteuid() != 0) return std::string("only root can give a folder to another user");
         QDir().mkpath(folderOf(path));
         return ::chown(QFile::encodeName(folderOf(path)).constData(), 65534, 65534) == 0
                    ? std::string()
                    : std::string("chown failed");
       },
       "belongs to another user"},
  };
  for (const auto access : {HistoryDatabase::Access::readWrite, HistoryDatabase::Access::readOnly}) {
    for (const auto& c : cases) {
      const bool writing = access == HistoryDatabase::Access::readWrite;
      SCOPED_TRACE(std::string(c.name) + (writing ? ", writing" : ", reading"));
      QTemporaryDir root;
      const QString path = root.filePath("data/Kestrow/history.sqlite");
      if (const auto whyNot = c.make(root.path(), path); !whyNot.empty()) {
        std::printf("[  SKIPPED ] %s: %s\n", c.name, whyNot.c_str());
        continue;
      }
      std::map<QString, std::map<QString, QByteArray>> before;
      for (const QString& folder : {root.path(), root.filePath("data"), folderOf(path), root.filePath("elsewhere")})
        before[folder] = contentsOf(folder);
      {
        HistoryRepositoryImpl history(path, access);
        ASSERT_TRUE(history.status().has_value());
        EXPECT_EQ(history.status()->kind, Kind::unsafe) << history.status()->message;
        EXPECT_NE(history.status()->message.find(c.said), std::string::npos) << history.status()->message;
        const auto read = history.phasesSince(std::nullopt);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.problem().kind, Kind::unsafe);
        const auto recorded = history.record(testing::seededPhases().at("tue31 first"));
        ASSERT_TRUE(recorded.has_value());
        if (writing) {
          EXPECT_EQ(recorded->kind, Kind::unsafe) << recorded->message;
        }
      }
      for (const auto& [folder, contents] : before) EXPECT_EQ(contentsOf(folder), contents) << folder.toStdString();
    }
  }
}

// A history made here is 0600 (its log and index files too) in a 0700 folder; an older history
// and folder lose their group's and others' bits when next opened for writing.
TEST(HistoryDatabase, KeepsTheHistoryPrivate) {
  QTemporaryDir root;
  const QString made = root.filePath("fresh/Kestrow/history.sqlite");
  {
    HistoryRepositoryImpl history(made);
    ASSERT_EQ(history.record(testing::seededPhases().at("tue31 first")), std::nullopt);
    EXPECT_EQ(modeOf(QFileInfo(made).path()), 0700u);
    for (const QString& file : {made, made + "-wal", made + "-shm"}) EXPECT_EQ(modeOf(file), 0600u) << file.toStdString();
  }

  const QString older = root.filePath("older/Kestrow/history.sqlite");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(older).path()));
  seedHistory(older);
  ASSERT_EQ(::chmod(QFile::encodeName(older).constData(), 0644), 0);
  // Made under Debian's umask for users with a group of their own (002), where it can be.
  const mode_t olderFolderMode = platform::isPrivateGroup(::getegid()) ? 0775 : 0755;
  ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(older).path()).constData(), olderFolderMode), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(root.filePath("older")).constData(), 0755), 0);
  const QByteArray bytes = bytesOf(older);
  {
    HistoryRepositoryImpl history(older);
    EXPECT_EQ(history.status(), std::nullopt);
  }
  EXPECT_EQ(modeOf(older), 0600u);
  EXPECT_EQ(modeOf(QFileInfo(older).path()), 0700u);
  EXPECT_EQ(modeOf(root.filePath("older")), 0755u) << "a folder above Kestrow's own is left as it is";
  EXPECT_EQ(bytesOf(older), bytes);
}

// Opened for reading only, the history makes, writes and brings forward nothing: an absent or
// empty history stays so and reads as no history yet; a history with phases reads them and keeps
// its bytes; every write is refused.
TEST(HistoryDatabase, ReadingOnlyLeavesTheHistoryAsItIs) {
  struct Case {
    const char* name;
    std::function<void(const QString& path)> make;
    bool nothingYet;
    std::size_t phases;
  };
  const Case cases[] = {
      {"no folder", [](const QString&) {}, true, 0},
      {"no file", [](const QString& path) { QDir().mkpath(QFileInfo(path).path()); }, true, 0},
      {"an empty file",
       [](const QString& path) {
         QDir().mkpath(QFileInfo(path).path());
         writeBytes(path, {});
       },
       true, 0},
      {"a history",
       [](const QString& path) {
         QDir().mkpath(QFileInfo(path).path());
         seedHistory(path);
       },
       false, testing::seededPhases().size()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir root;
    const QString path = root.filePath("data/Kestrow/history.sqlite");
    c.make(path);
    const QByteArray bytes = bytesOf(path);
    const auto beforeRoot = contentsOf(root.path());
    const auto beforeFolder = contentsOf(QFileInfo(path).path());
    {
      HistoryRepositoryImpl history(path, HistoryDatabase::Access::readOnly);
      EXPECT_EQ(history.holdsNothing(), c.nothingYet);
      const auto all = history.phasesSince(std::nullopt);
      ASSERT_TRUE(all.ok()) << all.problem().message;
      EXPECT_EQ(all.value().size(), c.phases);
      EXPECT_TRUE(GetHistoryOverviewUseCase(history)(QDate(2026, 3, 31)).ok());
      EXPECT_TRUE(history.record(testing::seededPhases().at("tue31 first")).has_value());
      EXPECT_TRUE(history.clear().has_value());
    }
    EXPECT_EQ(bytesOf(path), bytes);
    EXPECT_EQ(contentsOf(root.path()), beforeRoot);
    // SQLite's own log and index files aside, which reading a history in WAL mode needs.
    auto after = contentsOf(QFileInfo(path).path());
    after.erase("history.sqlite-wal");
    after.erase("history.sqlite-shm");
    EXPECT_EQ(after, beforeFolder);
  }
}

}  // namespace
}  // namespace kestrow
