#include "features/history/data/datasources/history_database.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

#include "features/history/data/datasources/history_schema.h"
#include "features/history/data/repositories/history_repository_impl.h"
#include "features/history/domain/usecases/get_history_overview_usecase.h"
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
