#include "features/history/data/datasources/history_database.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

#include "features/history/data/datasources/history_schema.h"
#include "features/history/data/repositories/history_repository_impl.h"
#include "features/history/domain/usecases/get_history_overview_usecase.h"
#include "features/history/seeded_history.h"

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

// Makes `path` unwritable, also for root (which ignores permission bits) through the immutable
// attribute; `effective` says whether that worked.
class Unwritable {
 public:
  explicit Unwritable(QString path) : _path(std::move(path)) {
    QFile::setPermissions(_path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther |
                                     (QFileInfo(_path).isDir() ? QFile::ExeOwner : QFile::Permissions()));
    if (geteuid() == 0)
      _immutable = std::system(("chattr +i '" + _path.toStdString() + "' 2>/dev/null").c_str()) == 0;
  }
  ~Unwritable() {
    if (_immutable) [[maybe_unused]]
      int ignored = std::system(("chattr -i '" + _path.toStdString() + "'").c_str());
    QFile::setPermissions(_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  bool effective() const { return geteuid() != 0 || _immutable; }

 private:
  QString _path;
  bool _immutable = false;
};

// Another program in the middle of a write: it holds the file's write lock until destroyed.
class LockHolder {
 public:
  explicit LockHolder(const QString& path) {
    auto db = QSqlDatabase::addDatabase("QSQLITE", "holder");
    db.setDatabaseName(path);
    db.open();
    QSqlQuery(db).exec("BEGIN EXCLUSIVE");
    QSqlQuery(db).exec(
        "INSERT INTO phases (session_id, phase_type, planned_seconds, start_utc_us, start_offset_s, "
        "start_day, end_utc_us, end_offset_s, seconds_run, outcome) "
        "VALUES ('other', 'focus', 1, 0, 0, 0, 0, 0, 0, 'completed')");
  }
  ~LockHolder() {
    {
      auto db = QSqlDatabase::database("holder");
      QSqlQuery(db).exec("ROLLBACK");
      db.close();
    }
    QSqlDatabase::removeDatabase("holder");
  }
};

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
         runOn(path, {"PRAGMA user_version = 2"});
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

}  // namespace
}  // namespace kestrow
