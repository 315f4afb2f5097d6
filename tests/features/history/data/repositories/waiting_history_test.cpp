#include "features/history/data/repositories/waiting_history.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "features/history/data/history_faults.h"
#include "features/history/data/repositories/history_repository_impl.h"
#include "features/history/seeded_history.h"
#include "support/fake_time.h"
#include "support/listed_history.h"

namespace kestrow {
namespace {

using Kind = HistoryProblem::Kind;
using namespace std::chrono_literals;

// Three phases of one session, one after the other, as they end.
std::vector<PhaseRecord> threePhases() {
  return {
      testing::phaseAt("2026-03-31T10:00", testing::focus, 1500, PhaseOutcome::completed, "waiting"),
      testing::phaseAt("2026-03-31T10:25", testing::breakTime, 300, PhaseOutcome::completed, "waiting"),
      testing::phaseAt("2026-03-31T10:30", testing::focus, 700, PhaseOutcome::stopped, "waiting"),
  };
}

// The history file's rows in the order they were written (by id): session and start.
std::vector<std::pair<std::string, qlonglong>> rowsInWritingOrder(const QString& path) {
  std::vector<std::pair<std::string, qlonglong>> rows;
  {
    auto db = QSqlDatabase::addDatabase("QSQLITE", "reader");
    db.setDatabaseName(path);
    db.setConnectOptions("QSQLITE_OPEN_READONLY");
    if (db.open()) {
      QSqlQuery query(db);
      query.exec("SELECT session_id, start_utc_us FROM phases ORDER BY id");
      while (query.next()) rows.emplace_back(query.value(0).toString().toStdString(), query.value(1).toLongLong());
    }
  }
  QSqlDatabase::removeDatabase("reader");
  return rows;
}

std::vector<PhaseRecord> kept(const QString& pendingPath) {
  QFile file(pendingPath);
  if (!file.open(QIODevice::ReadOnly)) return {};
  auto parsed = WaitingPhasesFile::fromJson(file.readAll().toStdString());
  auto* phases = std::get_if<std::vector<PhaseRecord>>(&parsed);
  return phases ? *phases : std::vector<PhaseRecord>{};
}

// A phase that ends while the history is locked by another program, read-only (from the start on,
// too) or on a full disk waits, in memory and in the file beside the session; a new start takes
// the waiting phases up from the file; once the fault is gone the retry writes them, oldest first,
// each once, without a new start, and then nothing waits and no timer runs. A kill between that
// write and the file's update leaves the phases in the file, and the next start writes none twice.
TEST(WaitingHistory, KeepsThePhasesTheHistoryRefusesAndWritesThemInOrderOnceItTakesThemAgain) {
  struct Fault {
    const char* name;
    std::string whyNot;  // why the fault cannot be made on this machine; empty when it can
    bool ownDisk;        // the history lives on a small file system of its own, filled once it is open
    // Makes the fault on the history at `path`; undo() lifts it.
    std::function<std::shared_ptr<void>(const QString& path, testing::FullDisk* disk)> make;
    std::function<void(const std::shared_ptr<void>&)> undo;
    Kind kind;
  };
  const Fault faults[] = {
      {"locked by another program", {}, false,
       [](const QString& path, testing::FullDisk*) { return std::make_shared<testing::LockHolder>(path); },
       [](const std::shared_ptr<void>& made) { static_cast<testing::LockHolder*>(made.get())->undo(); },
       Kind::locked},
      {"read-only (chmod 0400, and chattr +i as root)",
       geteuid() == 0 && std::system("command -v chattr >/dev/null") != 0 ? "root needs chattr" : "", false,
       [](const QString& path, testing::FullDisk*) { return std::make_shared<testing::Unwritable>(path); },
       [](const std::shared_ptr<void>& made) { static_cast<testing::Unwritable*>(made.get())->undo(); },
       Kind::readOnly},
      {"on a full disk", testing::FullDisk::whyNot(), true,
       [](const QString&, testing::FullDisk* disk) {
         disk->fill();
         return std::shared_ptr<void>(disk, [](void*) {});
       },
       [](const std::shared_ptr<void>& made) { static_cast<testing::FullDisk*>(made.get())->makeRoom(); },
       Kind::full},
  };
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.name);
    if (!fault.whyNot.empty()) {
      std::printf("[  SKIPPED ] the history %s: %s\n", fault.name, fault.whyNot.c_str());
      continue;
    }
    QTemporaryDir root;
    const QString data = root.filePath("data");
    std::unique_ptr<testing::FullDisk> disk;
    if (fault.ownDisk) {
      disk = std::make_unique<testing::FullDisk>(data);
      ASSERT_TRUE(disk->mounted());
    }
    ASSERT_TRUE(QDir().mkpath(data + "/Kestrow"));
    const QString path = data + "/Kestrow/history.sqlite";
    const QString pending = root.filePath("state/Kestrow/pending-phases.json");
    const PhaseRecord earlier = testing::seededPhases().at("tue31 first");
    {
      HistoryRepositoryImpl seeded(path);
      ASSERT_EQ(seeded.record(earlier), std::nullopt);
    }
    const auto phases = threePhases();
    testing::FakeTime time;
    const auto waitingHistory = [&] {
      return std::make_unique<WaitingHistory>(std::make_shared<HistoryRepositoryImpl>(path),
                                              WaitingPhasesFile(pending), std::shared_ptr<platform::Timers>(&time, [](auto*) {}));
    };

    // A file made read-only after SQLite opened it is still written through the open log; the
    // fault is there from the start, as when Kestrow starts on it. The disk fills up under a
    // history in use.
    std::shared_ptr<void> made;
    if (!fault.ownDisk) made = fault.make(path, disk.get());
    auto history = waitingHistory();
    if (fault.ownDisk) made = fault.make(path, disk.get());
    for (std::size_t index = 0; index < 2; ++index) {
      const auto refused = history->record(phases[index]);
      ASSERT_TRUE(refused.has_value());
      EXPECT_EQ(refused->kind, fault.kind) << refused->message;
    }
    EXPECT_EQ(history->waitingPhases(), 2);
    ASSERT_TRUE(history->status().has_value());
    EXPECT_EQ(history->status()->kind, fault.kind);
    EXPECT_EQ(kept(pending), std::vector<PhaseRecord>(phases.begin(), phases.begin() + 2)) << "kept beside the session";
    EXPECT_EQ(time.activeTimers(), 1u) << "a retry is set";

    // A kill loses what was in memory; the next start, the fault still there, has the file.
    history.reset();
    history = waitingHistory();
    EXPECT_EQ(history->waitingPhases(), 2);
    EXPECT_TRUE(history->record(phases[2]).has_value());
    EXPECT_EQ(history->waitingPhases(), 3);
    EXPECT_EQ(kept(pending), phases);

    fault.undo(made);
    time.advance(WaitingHistory::firstRetry);
    EXPECT_EQ(history->waitingPhases(), 0);
    EXPECT_EQ(history->status(), std::nullopt);
    EXPECT_FALSE(QFile::exists(pending)) << "nothing waits, so the file is gone";
    EXPECT_EQ(time.activeTimers(), 0u) << "nothing waits, so nothing runs";
    const std::vector<std::pair<std::string, qlonglong>> expected = {
        {earlier.sessionId, earlier.start.microsecondsSinceEpoch},
        {"waiting", phases[0].start.microsecondsSinceEpoch},
        {"waiting", phases[1].start.microsecondsSinceEpoch},
        {"waiting", phases[2].start.microsecondsSinceEpoch},
    };
    EXPECT_EQ(rowsInWritingOrder(path), expected);

    // Killed after the write and before the file's update: the next start finds them again.
    ASSERT_EQ(WaitingPhasesFile(pending).save(phases), std::nullopt);
    history = waitingHistory();
    EXPECT_EQ(history->waitingPhases(), 0);
    EXPECT_FALSE(QFile::exists(pending));
    EXPECT_EQ(rowsInWritingOrder(path), expected) << "each phase once";
  }
}

// While nothing waits no timer runs; while phases wait the retry backs off from firstRetry to
// longestRetry, a phase that ends meanwhile is tried at once without moving the timer, and a
// history that reading again cannot mend (damaged) sets none. Clearing the history clears what
// waits.
TEST(WaitingHistory, RetriesOnlyWhilePhasesWaitAndBacksOff) {
  QTemporaryDir root;
  const QString pending = root.filePath("state/Kestrow/pending-phases.json");
  auto listed = std::make_shared<testing::ListedHistory>();
  testing::FakeTime time;
  WaitingHistory history(listed, WaitingPhasesFile(pending), std::shared_ptr<platform::Timers>(&time, [](auto*) {}));
  const auto phases = threePhases();
  EXPECT_EQ(time.activeTimers(), 0u);
  ASSERT_EQ(history.record(phases[0]), std::nullopt);
  EXPECT_EQ(time.activeTimers(), 0u);

  int changes = 0;
  history.setOnChange([&] { ++changes; });
  listed->writeFailure = HistoryProblem{Kind::locked, "in use"};
  EXPECT_TRUE(history.record(phases[1]).has_value());
  EXPECT_EQ(changes, 1);
  std::vector<std::int64_t> waits;
  for (int attempt = 0; attempt < 10; ++attempt) {
    const auto before = time.elapsed();
    ASSERT_TRUE(time.fireNext());
    waits.push_back(std::chrono::duration_cast<std::chrono::seconds>(time.elapsed() - before).count());
  }
  EXPECT_EQ(waits, (std::vector<std::int64_t>{2, 4, 8, 16, 32, 64, 128, 256, 300, 300}));
  const auto before = time.elapsed();
  EXPECT_TRUE(history.record(phases[2]).has_value()) << "tried at once, behind the first";
  EXPECT_EQ(history.waitingPhases(), 2);
  listed->writeFailure.reset();
  ASSERT_TRUE(time.fireNext());
  EXPECT_EQ(time.elapsed() - before, std::chrono::microseconds(300s)) << "the timer set before stays";
  EXPECT_EQ(history.waitingPhases(), 0);
  EXPECT_EQ(listed->phases, phases);
  EXPECT_EQ(time.activeTimers(), 0u);
  EXPECT_EQ(changes, 3);

  listed->writeFailure = HistoryProblem{Kind::corrupt, "damaged"};
  EXPECT_TRUE(history.record(phases[0]).has_value());
  EXPECT_EQ(history.waitingPhases(), 1);
  EXPECT_EQ(time.activeTimers(), 0u) << "a damaged file is not read again by a timer";
  listed->writeFailure = HistoryProblem{Kind::full, "full"};
  EXPECT_TRUE(history.record(phases[1]).has_value());
  EXPECT_EQ(time.activeTimers(), 1u);
  listed->writeFailure.reset();
  ASSERT_EQ(history.clear(), std::nullopt);
  EXPECT_EQ(history.waitingPhases(), 0);
  EXPECT_FALSE(QFile::exists(pending));
  EXPECT_EQ(time.activeTimers(), 0u);
}

// The file of waiting phases: written whole, 0600 in a 0700 folder; what a kill left mid-write
// is removed and nothing else; a file that makes no sense is set aside, never lost; a link at its
// place is neither followed nor replaced.
TEST(WaitingPhasesFile, KeepsThePhasesSafelyAndSetsAsideWhatMakesNoSense) {
  QTemporaryDir root;
  const QString folder = root.filePath("state/Kestrow");
  const QString path = folder + "/pending-phases.json";
  WaitingPhasesFile file(path);
  const auto phases = threePhases();
  ASSERT_EQ(file.save(phases), std::nullopt);
  const auto mode = [](const QString& at) {
    struct stat status {};
    return ::lstat(QFile::encodeName(at).constData(), &status) == 0 ? (status.st_mode & 07777) : 0u;
  };
  EXPECT_EQ(mode(folder), 0700u);
  EXPECT_EQ(mode(path), 0600u);
  const auto loaded = file.load();
  EXPECT_EQ(loaded.problem, std::nullopt);
  EXPECT_EQ(loaded.phases, phases);

  const auto write = [](const QString& at, const QByteArray& bytes) {
    QFile out(at);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
  };
  write(path + ".new-Ab12Cd", "half");
  write(path + ".new-Ab12C", "not of this name");
  write(folder + "/session.json.new-Ab12Cd", "another file's");
  EXPECT_EQ(file.load().phases, phases);
  EXPECT_FALSE(QFile::exists(path + ".new-Ab12Cd")) << "left by a kill mid-write";
  EXPECT_TRUE(QFile::exists(path + ".new-Ab12C"));
  EXPECT_TRUE(QFile::exists(folder + "/session.json.new-Ab12Cd"));

  const std::string good = WaitingPhasesFile::toJson({phases[0]});
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return QByteArray::fromStdString(text);
  };
  const std::pair<const char*, QByteArray> damaged[] = {
      {"not JSON", "{\"version\": 1, \"phases\": ["},
      {"another version", replaced("\"version\":1", "\"version\":2")},
      {"no list", "{\"version\": 1}"},
      {"a field missing", replaced("\"secondsRun\"", "\"secondsWalked\"")},
      {"an unknown outcome", replaced("\"completed\"", "\"abandoned\"")},
      {"an offset beyond 18 hours", replaced("\"startOffsetSeconds\":7200", "\"startOffsetSeconds\":90000")},
      {"a float", replaced("\"plannedSeconds\":1500", "\"plannedSeconds\":1500.5")},
      {"beyond 64 bits", replaced("\"secondsRun\":1500", "\"secondsRun\":18446744073709551615")},
  };
  for (const auto& [name, bytes] : damaged) {
    SCOPED_TRACE(name);
    ASSERT_NE(bytes, QByteArray::fromStdString(good));
    QFile::remove(path + ".bad");
    write(path, bytes);
    const auto read = file.load();
    EXPECT_TRUE(read.phases.empty());
    ASSERT_TRUE(read.problem.has_value());
    EXPECT_NE(read.problem->find("kept as " + path.toStdString() + ".bad"), std::string::npos) << *read.problem;
    QFile bad(path + ".bad");
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_EQ(bad.readAll(), bytes);
    EXPECT_FALSE(QFile::exists(path));
  }

  const QString elsewhere = root.filePath("elsewhere.json");
  write(elsewhere, "someone else's");
  ASSERT_TRUE(QFile::link(elsewhere, path));
  EXPECT_TRUE(file.save(phases).has_value());
  EXPECT_TRUE(file.load().problem.has_value());
  EXPECT_TRUE(file.save({}).has_value()) << "not Kestrow's to remove";
  EXPECT_TRUE(QFileInfo(path).isSymLink());
  QFile other(elsewhere);
  ASSERT_TRUE(other.open(QIODevice::ReadOnly));
  EXPECT_EQ(other.readAll(), "someone else's");
}

// The file keeps whether a phase was a long break and what it was extended by; a file written
// before it knew them (the same version, without the two fields) reads as phases that were
// neither, and one whose fields are of the wrong kind is set aside like any that makes no sense.
TEST(WaitingPhasesFile, KeepsLongBreaksAndExtensionsAndReadsTheFormBeforeThem) {
  PhaseRecord skipped = testing::phaseAt("2026-03-31T10:00", testing::focus, 420, PhaseOutcome::skipped, "w");
  PhaseRecord extended = testing::phaseAt("2026-03-31T10:07", testing::focus, 1800, PhaseOutcome::completed, "w");
  extended.secondsAdded = 300;
  PhaseRecord longBreak = testing::phaseAt("2026-03-31T10:37", testing::breakTime, 960, PhaseOutcome::completed, "w");
  longBreak.longBreak = true;
  longBreak.secondsAdded = 60;
  const std::vector<PhaseRecord> phases{skipped, extended, longBreak};
  auto read = WaitingPhasesFile::fromJson(WaitingPhasesFile::toJson(phases));
  ASSERT_TRUE(std::holds_alternative<std::vector<PhaseRecord>>(read)) << std::get<std::string>(read);
  EXPECT_EQ(std::get<std::vector<PhaseRecord>>(read), phases);

  // Written as Kestrow wrote it before phases could be long breaks or extended.
  const std::string before =
      R"({"version":1,"phases":[{"sessionId":"w","type":"focus","plannedSeconds":1500,"startUs":1774944000000000,)"
      R"("startOffsetSeconds":7200,"endUs":1774945500000000,"endOffsetSeconds":7200,"secondsRun":1500,)"
      R"("outcome":"completed"}]})";
  read = WaitingPhasesFile::fromJson(before);
  ASSERT_TRUE(std::holds_alternative<std::vector<PhaseRecord>>(read)) << std::get<std::string>(read);
  EXPECT_EQ(std::get<std::vector<PhaseRecord>>(read),
            std::vector<PhaseRecord>{testing::phaseAt("2026-03-31T10:00", testing::focus, 1500, PhaseOutcome::completed, "w")});

  const std::string good = WaitingPhasesFile::toJson({longBreak});
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    EXPECT_NE(text.find(from), std::string::npos) << from;
    if (text.find(from) != std::string::npos) text.replace(text.find(from), from.size(), to);
    return text;
  };
  const std::pair<const char*, std::string> damaged[] = {
      {"longBreak as a number", replaced("\"longBreak\":true", "\"longBreak\":1")},
      {"longBreak as text", replaced("\"longBreak\":true", "\"longBreak\":\"yes\"")},
      {"a long focus phase", replaced("\"type\":\"break\"", "\"type\":\"focus\"")},
      {"secondsAdded negative", replaced("\"secondsAdded\":60", "\"secondsAdded\":-60")},
      {"secondsAdded a float", replaced("\"secondsAdded\":60", "\"secondsAdded\":60.5")},
      {"secondsAdded as text", replaced("\"secondsAdded\":60", "\"secondsAdded\":\"60\"")},
  };
  for (const auto& [name, text] : damaged) {
    EXPECT_TRUE(std::holds_alternative<std::string>(WaitingPhasesFile::fromJson(text))) << name << ": " << text;
  }
}

// The file keeps the time the person was away; a file from before it was watched reads as none,
// and one that makes no sense is set aside.
TEST(WaitingPhasesFile, KeepsTheTimeAwayAndReadsTheFormBeforeIt) {
  PhaseRecord away = testing::phaseAt("2026-03-31T10:00", testing::focus, 1500, PhaseOutcome::completed, "w");
  away.secondsAway = 720;
  auto read = WaitingPhasesFile::fromJson(WaitingPhasesFile::toJson({away}));
  ASSERT_TRUE(std::holds_alternative<std::vector<PhaseRecord>>(read)) << std::get<std::string>(read);
  EXPECT_EQ(std::get<std::vector<PhaseRecord>>(read), std::vector<PhaseRecord>{away});

  away.secondsAway = 0;
  std::string before = WaitingPhasesFile::toJson({away});
  before.erase(before.find(",\"secondsAway\":0"), std::string(",\"secondsAway\":0").size());
  read = WaitingPhasesFile::fromJson(before);
  ASSERT_TRUE(std::holds_alternative<std::vector<PhaseRecord>>(read)) << before;
  EXPECT_EQ(std::get<std::vector<PhaseRecord>>(read), std::vector<PhaseRecord>{away});

  for (const char* value : {"-1", "1.5", "\"720\"", "true"}) {
    std::string text = WaitingPhasesFile::toJson({away});
    text.replace(text.find("\"secondsAway\":0"), std::string("\"secondsAway\":0").size(),
                 std::string("\"secondsAway\":") + value);
    EXPECT_TRUE(std::holds_alternative<std::string>(WaitingPhasesFile::fromJson(text))) << text;
  }
}

}  // namespace
}  // namespace kestrow
