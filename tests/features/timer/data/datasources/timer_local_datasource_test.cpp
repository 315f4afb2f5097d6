#include "features/timer/data/datasources/timer_local_datasource.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <iostream>
#include <map>

#include "support/small_disk.h"

namespace kestrow {
namespace {

StoredSession sample(StoredSession::Status status) {
  StoredSession session;
  session.sessionId = "0f5c9a2e-1";
  session.status = status;
  session.phases = {{SessionPhaseType::focus, 25}, {SessionPhaseType::breakTime, 5}, {SessionPhaseType::focus, 20}};
  session.phaseIndex = 1;
  session.phaseStartedAt = {1'797'330'300'000'000, false};
  if (status == StoredSession::Status::paused) {
    session.remainingSeconds = 192;
  } else {
    session.endTime = platform::DateTime{1'797'330'600'123'456, false};
  }
  session.soundEnabled = false;
  session.notificationsEnabled = true;
  return session;
}

std::string readAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<none>";
  return file.readAll().toStdString();
}

void writeAll(const QString& path, const std::string& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text.data(), static_cast<qint64>(text.size()));
}

// A session of every status goes in and comes back the same, through a folder made on the way;
// a removed session reads as none.
TEST(TimerLocalDataSource, KeepsTheSessionAcrossRuns) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/state/Kestrow/session.json";
  TimerLocalDataSourceImpl store(path.toStdString());
  EXPECT_EQ(store.readSession(), StoredSessionRead(NoStoredSession{}));
  for (const auto status : {StoredSession::Status::running, StoredSession::Status::paused,
                            StoredSession::Status::completed}) {
    ASSERT_EQ(store.writeSession(sample(status)), std::nullopt);
    EXPECT_EQ(TimerLocalDataSourceImpl(path.toStdString()).readSession(), StoredSessionRead(sample(status)));
  }
  EXPECT_EQ(store.removeSession(), std::nullopt);
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_EQ(store.readSession(), StoredSessionRead(NoStoredSession{}));
  EXPECT_EQ(store.removeSession(), std::nullopt) << "nothing to remove is no problem";
}

// What was added to the phase, the wait and the shape go in and come back; a session without them
// is written without their keys, as it was before there were any.
TEST(TimerLocalDataSource, KeepsWhatWasAddedTheWaitAndTheShape) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/session.json";
  TimerLocalDataSourceImpl store(path.toStdString());
  StoredSession running = sample(StoredSession::Status::running);
  running.secondsAdded = 600;
  running.startPhasesMyself = true;
  StoredSession waiting = sample(StoredSession::Status::paused);
  waiting.remainingSeconds = 300 + 120;
  waiting.secondsAdded = 120;
  waiting.waiting = true;
  waiting.startPhasesMyself = true;
  for (const auto& session : {running, waiting}) {
    ASSERT_EQ(store.writeSession(session), std::nullopt);
    EXPECT_EQ(TimerLocalDataSourceImpl(path.toStdString()).readSession(), StoredSessionRead(session));
  }
  EXPECT_NE(readAll(path).find(R"("secondsAdded":120)"), std::string::npos) << readAll(path);
  EXPECT_NE(readAll(path).find(R"("waiting":true)"), std::string::npos) << readAll(path);
  for (const auto status : {StoredSession::Status::running, StoredSession::Status::paused,
                            StoredSession::Status::completed}) {
    ASSERT_EQ(store.writeSession(sample(status)), std::nullopt);
    for (const char* key : {"secondsAdded", "waiting", "startPhasesMyself", "away", "secondsRunBefore"}) {
      EXPECT_EQ(readAll(path).find(key), std::string::npos) << readAll(path);
    }
  }
}

// A session paused for the person's absence goes in and comes back with why, since when, when they
// came back and its phase's time away and run before a restart; the keys are there only when set.
TEST(TimerLocalDataSource, KeepsAnAbsenceAndARestart) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/session.json";
  TimerLocalDataSourceImpl store(path.toStdString());
  StoredSession away = sample(StoredSession::Status::paused);
  away.away = StoredSession::Away{AwayReason::locked, {1'797'330'400'000'000, false}, std::nullopt};
  away.secondsAway = 75;
  StoredSession back = away;
  back.away->reason = AwayReason::asleep;
  back.away->backAt = platform::DateTime{1'797'331'000'500'000, false};
  StoredSession restarted = sample(StoredSession::Status::running);
  restarted.secondsRunBefore = 400;
  restarted.secondsAway = 20;
  for (const auto& session : {away, back, restarted}) {
    ASSERT_EQ(store.writeSession(session), std::nullopt);
    EXPECT_EQ(TimerLocalDataSourceImpl(path.toStdString()).readSession(), StoredSessionRead(session));
  }
  ASSERT_EQ(store.writeSession(back), std::nullopt);
  EXPECT_NE(readAll(path).find(R"("secondsAway":75,"away":{"reason":"asleep","since":1797330400000000,)"
                               R"("backAt":1797331000500000})"),
            std::string::npos)
      << readAll(path);
  // A completed session counts nothing of a phase any more.
  StoredSession completed = sample(StoredSession::Status::completed);
  completed.secondsAway = 5;
  completed.secondsRunBefore = 5;
  ASSERT_EQ(store.writeSession(completed), std::nullopt);
  EXPECT_EQ(readAll(path).find("seconds"), std::string::npos) << readAll(path);
}

// Every file that is not a session is moved aside whole, said in one sentence, and then read as
// no session at all.
TEST(TimerLocalDataSource, SetsAsideWhatIsNotASession) {
  const std::string good =
      R"({"version":1,"sessionId":"a","status":"running","phases":[{"type":"focus","minutes":25},)"
      R"({"type":"breakTime","minutes":5}],"phaseIndex":0,"phaseStartedAt":0,"endTime":1500000000,)"
      R"("soundEnabled":true,"notificationsEnabled":true})";
  const auto replace = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // Paused at the first phase (25 minutes) with `remaining` seconds left, and `more` keys.
  const auto paused = [&](std::int64_t remaining, const std::string& more) {
    std::string text = replace(",\"endTime\":1500000000", ",\"remainingSeconds\":" + std::to_string(remaining) + more);
    text.replace(text.find("running"), 7, "paused");
    return text;
  };
  const struct {
    const char* name;
    std::string text;
    const char* says;
  } cases[] = {
      {"not JSON", "{\"version\":1,", "not JSON"},
      {"empty", "", "not JSON"},
      {"not an object", "[1,2]", "not a JSON object"},
      {"a newer version", replace("\"version\":1", "\"version\":2"), "version"},
      {"no status", replace("\"status\":\"running\",", ""), "\"status\" is missing"},
      {"an unknown status", replace("running", "sleeping"), "\"status\""},
      {"an index outside the plan", replace("\"phaseIndex\":0", "\"phaseIndex\":2"), "\"phaseIndex\""},
      {"a negative index", replace("\"phaseIndex\":0", "\"phaseIndex\":-1"), "\"phaseIndex\""},
      {"an index as text", replace("\"phaseIndex\":0", "\"phaseIndex\":\"0\""), "\"phaseIndex\""},
      {"a fractional end", replace("1500000000", "1500000000.5"), "\"endTime\""},
      {"an end beyond the calendar", replace("1500000000", "9000000000000000000"), "\"endTime\""},
      {"an end past 2^64", replace("1500000000", "99999999999999999999"), "\"endTime\""},
      {"later phases beyond the calendar", replace("1500000000", "8639999999999000000"), "beyond the calendar"},
      {"no end while running", replace(",\"endTime\":1500000000", ""), "\"endTime\" is missing"},
      {"a phase of no minutes", replace("\"minutes\":25", "\"minutes\":0"), "\"minutes\""},
      {"a phase of an unknown type", replace("\"breakTime\"", "\"nap\""), "\"type\""},
      {"no phases", replace(R"([{"type":"focus","minutes":25},{"type":"breakTime","minutes":5}])", "[]"),
       "\"phases\""},
      {"a switch as a number", replace("\"soundEnabled\":true", "\"soundEnabled\":1"), "\"soundEnabled\""},
      {"an empty id", replace("\"sessionId\":\"a\"", "\"sessionId\":\"\""), "\"sessionId\""},
      {"a long flag that is not true or false", replace("\"minutes\":5}", "\"minutes\":5,\"longBreak\":1}"),
       "\"longBreak\""},
      {"a long focus phase", replace("\"minutes\":25}", "\"minutes\":25,\"longBreak\":true}"), "\"longBreak\""},
      {"10 MB of garbage", std::string(10 << 20, '\x9c'), "too large"},
      {"seconds added below 0", replace("\"soundEnabled\"", "\"secondsAdded\":-60,\"soundEnabled\""),
       "\"secondsAdded\""},
      {"seconds added as text", replace("\"soundEnabled\"", "\"secondsAdded\":\"60\",\"soundEnabled\""),
       "\"secondsAdded\""},
      {"seconds added past 64 bits with the phase",
       replace("\"soundEnabled\"", "\"secondsAdded\":9223372036854775000,\"soundEnabled\""), "too long"},
      {"the shape as a number", replace("\"soundEnabled\"", "\"startPhasesMyself\":1,\"soundEnabled\""),
       "\"startPhasesMyself\""},
      {"a wait as text", paused(60, R"(,"waiting":"yes")"), "\"waiting\""},
      {"paused with more left than the phase and what was added", paused(1561, R"(,"secondsAdded":60)"),
       "\"remainingSeconds\""},
      {"time away below 0", replace("\"soundEnabled\"", "\"secondsAway\":-1,\"soundEnabled\""), "\"secondsAway\""},
      {"time away past 64 bits", replace("\"soundEnabled\"", "\"secondsAway\":9223372036854775808,\"soundEnabled\""),
       "\"secondsAway\""},
      {"a run before as text", replace("\"soundEnabled\"", "\"secondsRunBefore\":\"20\",\"soundEnabled\""),
       "\"secondsRunBefore\""},
      {"an absence that is not an object", paused(60, R"(,"away":"idle")"), "\"away\""},
      {"an absence for no known reason", paused(60, R"(,"away":{"reason":"lunch","since":0})"), "\"reason\""},
      {"an absence without its start", paused(60, R"(,"away":{"reason":"idle"})"), "\"since\" is missing"},
      {"an absence that began beyond the calendar", paused(60, R"(,"away":{"reason":"idle","since":9000000000000000000})"),
       "\"since\""},
      {"a return as text", paused(60, R"(,"away":{"reason":"locked","since":0,"backAt":"now"})"), "\"backAt\""},
      {"a waiting phase paused for an absence", paused(60, R"(,"waiting":true,"away":{"reason":"idle","since":0})"),
       "\"away\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString path = dir.path() + "/session.json";
    writeAll(path, c.text);
    TimerLocalDataSourceImpl store(path.toStdString());
    const auto read = store.readSession();
    const auto* problem = std::get_if<SessionStoreProblem>(&read);
    ASSERT_NE(problem, nullptr);
    EXPECT_NE(problem->message.find(c.says), std::string::npos) << problem->message;
    EXPECT_NE(problem->message.find("session.json.bad"), std::string::npos) << problem->message;
    EXPECT_EQ(problem->message.find('\n'), std::string::npos) << "one line";
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(readAll(path + ".bad") == c.text) << "kept whole";
    EXPECT_EQ(store.readSession(), StoredSessionRead(NoStoredSession{}));
  }
  // The good texts themselves read, so the cases above fail for the reason they name.
  for (const auto& text :
       {good, paused(1560, R"(,"secondsAdded":60,"waiting":true)"),
        paused(60, R"(,"secondsAway":30,"secondsRunBefore":20,"away":{"reason":"asleep","since":0,"backAt":1})")}) {
    QTemporaryDir dir;
    writeAll(dir.path() + "/session.json", text);
    EXPECT_TRUE(std::holds_alternative<StoredSession>(
        TimerLocalDataSourceImpl((dir.path() + "/session.json").toStdString()).readSession()))
        << text;
  }
}

// A second bad file does not replace the first one set aside; a named pipe in the file's place is
// refused without waiting for a writer.
TEST(TimerLocalDataSource, KeepsEveryBadFileAndNeverBlocks) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/session.json";
  TimerLocalDataSourceImpl store(path.toStdString());
  writeAll(path, "first");
  (void)store.readSession();
  writeAll(path, "second");
  (void)store.readSession();
  EXPECT_EQ(readAll(path + ".bad"), "first");
  EXPECT_EQ(readAll(path + ".bad.1"), "second");

  ASSERT_EQ(mkfifo(path.toLocal8Bit().constData(), 0600), 0);
  EXPECT_TRUE(std::holds_alternative<SessionStoreProblem>(store.readSession()));
}

// A write that cannot be made says so and leaves the stored session as it was.
TEST(TimerLocalDataSource, AFailedWriteKeepsThePreviousSession) {
  QTemporaryDir dir;
  // Where a folder is needed there is a file: no user, root included, can write below it.
  writeAll(dir.path() + "/blocked", "a file");
  TimerLocalDataSourceImpl blocked((dir.path() + "/blocked/Kestrow/session.json").toStdString());
  const auto problem = blocked.writeSession(sample(StoredSession::Status::running));
  ASSERT_TRUE(problem.has_value());
  EXPECT_NE(problem->message.find("blocked"), std::string::npos) << problem->message;

  const QString path = dir.path() + "/session.json";
  TimerLocalDataSourceImpl store(path.toStdString());
  ASSERT_EQ(store.writeSession(sample(StoredSession::Status::paused)), std::nullopt);
  // A folder in the way of the temporary file's rename: the commit fails.
  ASSERT_TRUE(QDir(dir.path()).mkdir("session.json.d"));
  TimerLocalDataSourceImpl intoFolder((dir.path() + "/session.json.d").toStdString());
  EXPECT_TRUE(intoFolder.writeSession(sample(StoredSession::Status::running)).has_value());
  EXPECT_EQ(store.readSession(), StoredSessionRead(sample(StoredSession::Status::paused)));
}

mode_t modeOf(const QString& path) {
  struct stat status {};
  return lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode : 0;
}

// Every entry under `root` with its kind, mode, owner and contents or link target.
std::map<QString, std::string> snapshot(const QString& root) {
  std::map<QString, std::string> entries;
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const mode_t mode = modeOf(path);
    std::string what = std::to_string(mode) + " ";
    if (S_ISLNK(mode)) what += "-> " + QFileInfo(path).symLinkTarget().toStdString();
    if (S_ISREG(mode)) what += readAll(path);
    entries[path.mid(root.size())] = what;
  }
  return entries;
}

// The session file of a previous Kestrow: 0644, as the umask left it.
const std::string previousVersionFile =
    R"({"version":1,"sessionId":"0f5c9a2e-1","status":"paused","phases":[{"type":"focus","minutes":25},)"
    R"({"type":"breakTime","minutes":5},{"type":"focus","minutes":20}],"phaseIndex":1,)"
    R"("phaseStartedAt":1797330300000000,"remainingSeconds":192,"soundEnabled":false,"notificationsEnabled":true})";

// A long break keeps its flag across runs, written on its phase alone; a session without one is
// written as before long breaks were, and a file from then reads as a session without them.
TEST(TimerLocalDataSource, KeepsWhichBreaksAreLong) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/session.json";
  TimerLocalDataSourceImpl store(path.toStdString());
  StoredSession withLong = sample(StoredSession::Status::running);
  withLong.phases = {{SessionPhaseType::focus, 25}, {SessionPhaseType::breakTime, 5},
                     {SessionPhaseType::focus, 25}, {SessionPhaseType::breakTime, 15, true},
                     {SessionPhaseType::focus, 20}};
  withLong.phaseIndex = 3;
  ASSERT_EQ(store.writeSession(withLong), std::nullopt);
  const std::string written = readAll(path);
  EXPECT_NE(written.find(R"([{"type":"focus","minutes":25},{"type":"breakTime","minutes":5},)"
                         R"({"type":"focus","minutes":25},{"type":"breakTime","minutes":15,"longBreak":true},)"
                         R"({"type":"focus","minutes":20}])"),
            std::string::npos)
      << written;
  EXPECT_EQ(TimerLocalDataSourceImpl(path.toStdString()).readSession(), StoredSessionRead(withLong));

  // "longBreak":false is no long break either.
  std::string unmarked = written;
  unmarked.replace(unmarked.find("true}"), 4, "false");
  writeAll(path, unmarked);
  StoredSession shortBreak = withLong;
  shortBreak.phases = {{SessionPhaseType::focus, 25}, {SessionPhaseType::breakTime, 5},
                       {SessionPhaseType::focus, 25}, {SessionPhaseType::breakTime, 15},
                       {SessionPhaseType::focus, 20}};
  EXPECT_EQ(store.readSession(), StoredSessionRead(shortBreak));

  const StoredSession paused = sample(StoredSession::Status::paused);
  ASSERT_EQ(store.writeSession(paused), std::nullopt);
  EXPECT_EQ(readAll(path), previousVersionFile + "\n");
}

// The session file is 0600 in folders of 0700 that Kestrow makes; a file a previous Kestrow left
// (0644) is still read, and is 0600 from the next write on.
TEST(TimerLocalDataSource, KeepsTheSessionToTheUserAlone) {
  const mode_t umaskBefore = umask(022);
  QTemporaryDir dir;
  const QString path = dir.path() + "/state/Kestrow/session.json";
  TimerLocalDataSourceImpl store(path.toStdString());
  ASSERT_EQ(store.writeSession(sample(StoredSession::Status::running)), std::nullopt);
  EXPECT_EQ(modeOf(path) & 07777, 0600U);
  EXPECT_EQ(modeOf(dir.path() + "/state") & 07777, 0700U);
  EXPECT_EQ(modeOf(dir.path() + "/state/Kestrow") & 07777, 0700U);

  QTemporaryDir old;
  const QString oldPath = old.path() + "/session.json";
  writeAll(oldPath, previousVersionFile);
  ASSERT_EQ(chmod(QFile::encodeName(oldPath).constData(), 0644), 0);
  TimerLocalDataSourceImpl oldStore(oldPath.toStdString());
  EXPECT_EQ(oldStore.readSession(), StoredSessionRead(sample(StoredSession::Status::paused)));
  ASSERT_EQ(oldStore.writeSession(sample(StoredSession::Status::running)), std::nullopt);
  EXPECT_EQ(modeOf(oldPath) & 07777, 0600U);
  umask(umaskBefore);
}

// A symbolic link in the session file's place, or a folder that someone else can write or owns:
// the session is neither read from it, written, nor removed; the link and what it leads to stay
// as they were, and the problem says why.
TEST(TimerLocalDataSource, NeverGoesThroughALinkItDidNotMake) {
  struct Case {
    const char* name;
    bool needsRoot;
    std::function<QString(const QDir&)> make;  // returns the session file's path
    const char* says;
  };
  const Case cases[] = {
      {"a dangling link", false,
       [](const QDir& dir) {
         EXPECT_TRUE(QFile::link(dir.filePath("made-through-the-link"), dir.filePath("session.json")));
         return dir.filePath("session.json");
       },
       "symbolic link"},
      {"a link to another file", false,
       [](const QDir& dir) {
         writeAll(dir.filePath("notes.txt"), "the user's own notes");
         EXPECT_TRUE(QFile::link(dir.filePath("notes.txt"), dir.filePath("session.json")));
         return dir.filePath("session.json");
       },
       "symbolic link"},
      {"a link to another session", false,
       [](const QDir& dir) {
         writeAll(dir.filePath("other.json"), previousVersionFile);
         EXPECT_TRUE(QFile::link(dir.filePath("other.json"), dir.filePath("session.json")));
         return dir.filePath("session.json");
       },
       "symbolic link"},
      {"a folder everyone can write", false,
       [](const QDir& dir) {
         EXPECT_TRUE(dir.mkdir("Kestrow"));
         EXPECT_EQ(chmod(QFile::encodeName(dir.filePath("Kestrow")).constData(), 0777), 0);
         writeAll(dir.filePath("Kestrow/session.json"), previousVersionFile);
         return dir.filePath("Kestrow/session.json");
       },
       "can be written by other users"},
      {"another user's link to a folder of the user's", true,
       [](const QDir& dir) {
         EXPECT_TRUE(dir.mkdir("Documents"));
         EXPECT_TRUE(QFile::link(dir.filePath("Documents"), dir.filePath("Kestrow")));
         EXPECT_EQ(lchown(QFile::encodeName(dir.filePath("Kestrow")).constData(), 65534, 65534), 0);
         return dir.filePath("Kestrow/session.json");
       },
       "symbolic link of another user's (uid 65534)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && geteuid() != 0) {
      std::cout << "[ SKIPPED  ] " << c.name << ": only root can hand a link to another user\n";
      continue;
    }
    QTemporaryDir dir;
    const QString path = c.make(QDir(dir.path()));
    const auto before = snapshot(dir.path());
    TimerLocalDataSourceImpl store(path.toStdString());
    const bool linkInPlace = QFileInfo(path).isSymLink();
    if (linkInPlace) {
      const auto read = store.readSession();
      ASSERT_TRUE(std::holds_alternative<SessionStoreProblem>(read));
      EXPECT_NE(std::get<SessionStoreProblem>(read).message.find(c.says), std::string::npos)
          << std::get<SessionStoreProblem>(read).message;
    }
    const auto write = store.writeSession(sample(StoredSession::Status::running));
    ASSERT_TRUE(write.has_value());
    EXPECT_NE(write->message.find(c.says), std::string::npos) << write->message;
    EXPECT_NE(write->message.find(path.toStdString()), std::string::npos)
        << "names the file: " << write->message;
    const auto remove = store.removeSession();
    if (linkInPlace) {
      ASSERT_TRUE(remove.has_value());
      EXPECT_NE(remove->message.find(c.says), std::string::npos) << remove->message;
    }
    EXPECT_EQ(snapshot(dir.path()), before) << "nothing written, moved or removed";
  }

  // A file that is no session, where others can write, may be someone else's: it is not moved aside.
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("Kestrow"));
  ASSERT_EQ(chmod(QFile::encodeName(dir.path() + "/Kestrow").constData(), 0777), 0);
  writeAll(dir.path() + "/Kestrow/session.json", "not a session");
  const auto before = snapshot(dir.path());
  const auto read = TimerLocalDataSourceImpl((dir.path() + "/Kestrow/session.json").toStdString()).readSession();
  ASSERT_TRUE(std::holds_alternative<SessionStoreProblem>(read));
  EXPECT_NE(std::get<SessionStoreProblem>(read).message.find("left where it is, as the folder"), std::string::npos)
      << std::get<SessionStoreProblem>(read).message;
  EXPECT_EQ(snapshot(dir.path()), before);
}

// On a full disk (a real one of 8 KiB) the session file is never emptied: each write fails, says
// so, and leaves the file byte for byte, and the session it holds is the one read back.
TEST(TimerLocalDataSource, AFullDiskKeepsTheStoredSessionWhole) {
  testing::SmallDisk disk("8k");
  if (!disk.mounted()) GTEST_SKIP() << disk.whyNot();
  ASSERT_TRUE(QDir().mkpath(disk.path("Kestrow")));
  const QString path = disk.path("Kestrow/session.json");
  TimerLocalDataSourceImpl store(path.toStdString());
  ASSERT_EQ(store.writeSession(sample(StoredSession::Status::running)), std::nullopt);
  const std::string stored = readAll(path);
  writeAll(disk.path("filler"), std::string(4096, 'f'));  // the last free page
  for (const auto status : {StoredSession::Status::paused, StoredSession::Status::completed}) {
    const auto problem = store.writeSession(sample(status));
    ASSERT_TRUE(problem.has_value()) << "the disk is full";
    EXPECT_NE(problem->message.find("No space left on device"), std::string::npos) << problem->message;
    EXPECT_EQ(readAll(path), stored);
  }
  EXPECT_EQ(QDir(disk.path("Kestrow")).entryList(QDir::Files | QDir::Hidden).size(), 1)
      << "nothing left over";
  EXPECT_EQ(TimerLocalDataSourceImpl(path.toStdString()).readSession(),
            StoredSessionRead(sample(StoredSession::Status::running)));
}

// The first claim owns the session for as long as it is held; a second one, as another Kestrow
// on the same state folder makes it, learns which process keeps it, and where. Owning clears away
// what writes cut short left (temporary files of Kestrow's own name) and nothing else.
TEST(TimerLocalDataSource, OneClaimOwnsTheSession) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/Kestrow/session.json";
  ASSERT_TRUE(QDir().mkpath(dir.path() + "/Kestrow"));
  const QStringList leftovers = {".session.json.kestrow-new-aB3dE9", ".session.json.kestrow-new-000000"};
  const QStringList users = {"session.json.Backup", "session.json.OLD123", ".session.json.kestrow-new-abc",
                             "session.json.aB3dE9"};
  for (const QString& name : leftovers + users) writeAll(dir.path() + "/Kestrow/" + name, "x");

  TimerLocalDataSourceImpl first(path.toStdString());
  EXPECT_EQ(first.claimSession(), SessionClaim(SessionOwned{}));
  EXPECT_EQ(first.claimSession(), SessionClaim(SessionOwned{})) << "asked again, still its own";
  QStringList expected = users + QStringList{".session.json.kestrow-lock"};
  expected.sort();
  EXPECT_EQ(
      QDir(dir.path() + "/Kestrow").entryList(QDir::Files | QDir::Hidden, QDir::Name).join(' ').toStdString(),
      expected.join(' ').toStdString());

  TimerLocalDataSourceImpl second(path.toStdString());
  const auto claim = second.claimSession();
  const auto* elsewhere = std::get_if<SessionHeldElsewhere>(&claim);
  ASSERT_NE(elsewhere, nullptr);
  EXPECT_EQ(elsewhere->pid, std::optional<std::int64_t>(getpid()));
  EXPECT_NE(elsewhere->message.find("another Kestrow (process " + std::to_string(getpid()) +
                                    ") keeps the session in " + path.toStdString()),
            std::string::npos)
      << elsewhere->message;
}

}  // namespace
}  // namespace kestrow
