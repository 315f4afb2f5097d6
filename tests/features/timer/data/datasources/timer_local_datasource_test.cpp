#include "features/timer/data/datasources/timer_local_datasource.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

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
      {"10 MB of garbage", std::string(10 << 20, '\x9c'), "too large"},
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
  // The good text itself reads, so the cases above fail for the reason they name.
  QTemporaryDir dir;
  writeAll(dir.path() + "/session.json", good);
  EXPECT_TRUE(std::holds_alternative<StoredSession>(
      TimerLocalDataSourceImpl((dir.path() + "/session.json").toStdString()).readSession()));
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

}  // namespace
}  // namespace kestrow
