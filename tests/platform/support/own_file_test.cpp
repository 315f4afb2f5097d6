#include "platform/support/own_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "support/small_disk.h"

namespace kestrow::platform {
namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

mode_t modeOf(const QString& path) {
  struct stat status {};
  if (lstat(native(path).constData(), &status) != 0) return 0;
  return status.st_mode;
}

// Everything under `root` as lstat sees it: kind, permissions, owner, and what a file holds or a
// link names. Two equal snapshots mean nothing was made, changed, moved or removed.
std::map<QString, std::string> snapshot(const QString& root) {
  std::map<QString, std::string> entries;
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    struct stat status {};
    lstat(native(path).constData(), &status);
    std::string what = std::to_string(status.st_mode) + " " + std::to_string(status.st_uid) + " ";
    if (S_ISLNK(status.st_mode)) what += "-> " + QFileInfo(path).symLinkTarget().toStdString();
    if (S_ISREG(status.st_mode)) what += contents(path).toStdString();
    entries[path.mid(root.size())] = what;
  }
  return entries;
}

bool hasTemporaryFile(const QString& folder) {
  for (const QString& entry : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System)) {
    if (entry.contains("kestrow-new")) return true;
  }
  return false;
}

// A uid and gid that are not the test's: those of nobody, which root can hand files to.
constexpr uid_t nobody = 65534;

// The rules every file Kestrow writes follows, on real files, links and folders: a regular file
// (or none) is replaced whole in a folder only the user writes; a link in the file's place, or a
// folder someone else can write or owns, or reaches through a link of theirs, is refused, with the
// reason, and nothing anywhere changes.
TEST(ReplaceFile, WritesOnlyItsOwnFileInAFolderNoOneElseWrites) {
  struct Case {
    const char* name;
    bool needsRoot;                            // hands a file to another user
    std::function<QString(const QDir&)> make;  // makes the case and returns the path written
    const char* refusal;                       // what the refusal says; none when the file is written
  };
  const Case cases[] = {
      {"no file yet", false, [](const QDir& dir) { return dir.filePath("session.json"); }, nullptr},
      {"a file of its own", false,
       [](const QDir& dir) {
         writeFile(dir.filePath("session.json"), "old");
         return dir.filePath("session.json");
       },
       nullptr},
      {"a dangling link", false,
       [](const QDir& dir) {
         EXPECT_TRUE(QFile::link(dir.filePath("made-through-the-link"), dir.filePath("session.json")));
         return dir.filePath("session.json");
       },
       "it is a symbolic link, which Kestrow did not make"},
      {"a link to another file", false,
       [](const QDir& dir) {
         writeFile(dir.filePath("bashrc"), "the user's own");
         EXPECT_TRUE(QFile::link(dir.filePath("bashrc"), dir.filePath("session.json")));
         return dir.filePath("session.json");
       },
       "it is a symbolic link, which Kestrow did not make"},
      {"a folder in its place", false,
       [](const QDir& dir) {
         EXPECT_TRUE(dir.mkdir("session.json"));
         return dir.filePath("session.json");
       },
       "it is a folder, not a regular file"},
      {"a named pipe in its place", false,
       [](const QDir& dir) {
         EXPECT_EQ(mkfifo(native(dir.filePath("session.json")).constData(), 0600), 0);
         return dir.filePath("session.json");
       },
       "it is a named pipe (FIFO), not a regular file"},
      {"a folder everyone can write", false,
       [](const QDir& dir) {
         EXPECT_TRUE(dir.mkdir("shared"));
         EXPECT_EQ(chmod(native(dir.filePath("shared")).constData(), 0777), 0);
         return dir.filePath("shared/session.json");
       },
       "can be written by other users, so Kestrow writes nothing there"},
      {"a folder a group of others can write", true,
       [](const QDir& dir) {
         EXPECT_TRUE(dir.mkdir("team"));
         const group* users = getgrnam("users");
         EXPECT_NE(users, nullptr);
         EXPECT_EQ(chown(native(dir.filePath("team")).constData(), geteuid(), users ? users->gr_gid : 100),
                   0);
         EXPECT_EQ(chmod(native(dir.filePath("team")).constData(), 0770), 0);
         return dir.filePath("team/session.json");
       },
       "can be written by other users"},
      {"a sticky folder of its own that everyone can write", false,
       [](const QDir& dir) {
         EXPECT_TRUE(dir.mkdir("sticky"));
         EXPECT_EQ(chmod(native(dir.filePath("sticky")).constData(), 01777), 0);
         return dir.filePath("sticky/session.json");
       },
       nullptr},
      {"a folder of another user's", true,
       [](const QDir& dir) {
         EXPECT_TRUE(dir.mkdir("theirs"));
         EXPECT_EQ(chown(native(dir.filePath("theirs")).constData(), nobody, nobody), 0);
         return dir.filePath("theirs/session.json");
       },
       "belongs to another user (uid 65534), so Kestrow writes nothing there"},
      {"a folder reached through its own link", false,
       [](const QDir& dir) {
         EXPECT_TRUE(dir.mkdir("real"));
         EXPECT_TRUE(QFile::link(dir.filePath("real"), dir.filePath("Kestrow")));
         return dir.filePath("Kestrow/session.json");
       },
       nullptr},
      {"a folder reached through another user's link", true,
       [](const QDir& dir) {
         EXPECT_TRUE(dir.mkdir("victim"));
         EXPECT_TRUE(QFile::link(dir.filePath("victim"), dir.filePath("Kestrow")));
         EXPECT_EQ(lchown(native(dir.filePath("Kestrow")).constData(), nobody, nobody), 0);
         return dir.filePath("Kestrow/session.json");
       },
       "is a symbolic link of another user's (uid 65534), which Kestrow does not follow"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && geteuid() != 0) {
      std::cout << "[ SKIPPED  ] " << c.name << ": only root can hand a file to another user\n";
      continue;
    }
    QTemporaryDir dir;
    const QString path = c.make(QDir(dir.path()));
    const auto before = snapshot(dir.path());
    const auto problem = replaceFile(native(path).toStdString(), "new");
    if (c.refusal == nullptr) {
      EXPECT_EQ(problem, std::nullopt) << problem->message;
      EXPECT_EQ(contents(path), "new");
      EXPECT_TRUE(S_ISREG(modeOf(path)));
    } else {
      ASSERT_TRUE(problem.has_value());
      EXPECT_NE(problem->message.find(c.refusal), std::string::npos) << problem->message;
      EXPECT_EQ(problem->message.rfind(native(path).toStdString(), 0), 0U)
          << "names the file: " << problem->message;
      EXPECT_NE(problem->why.find(c.refusal), std::string::npos) << problem->why;
      EXPECT_EQ(snapshot(dir.path()), before) << "nothing changed anywhere";
    }
    EXPECT_FALSE(hasTemporaryFile(QFileInfo(path).absolutePath()));
  }
}

// A file made new gets the mode asked for, less the umask; one replaced keeps its own within it;
// the folders made on the way are 0700 each, and one that was there keeps its mode.
TEST(ReplaceFile, GivesTheModeAskedForAndMakesPrivateFolders) {
  const mode_t umaskBefore = umask(027);
  struct Case {
    const char* name;
    std::optional<mode_t> existing;
    ReplaceOptions options;
    mode_t expected;
  };
  const Case cases[] = {
      {"own state, new", std::nullopt, {.mode = 0600}, 0600},
      {"own state over a file of 0644", 0644, {.mode = 0600}, 0600},
      {"own state kept within 0600, from 0644", 0644, {.mode = 0600, .keepPermissions = true}, 0600},
      {"own state kept within 0600, from 0400", 0400, {.mode = 0600, .keepPermissions = true}, 0400},
      {"an export, new: the umask", std::nullopt, {.mode = 0666, .keepPermissions = true}, 0640},
      {"an export over a file of 0600", 0600, {.mode = 0666, .keepPermissions = true}, 0600},
      {"an export over a file of 0664", 0664, {.mode = 0666, .keepPermissions = true}, 0664},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString path = dir.filePath("file");
    if (c.existing) {
      writeFile(path, "old");
      ASSERT_EQ(chmod(native(path).constData(), *c.existing), 0);
    }
    EXPECT_EQ(replaceFile(native(path).toStdString(), "new", c.options), std::nullopt);
    EXPECT_EQ(modeOf(path) & 07777, c.expected);
  }
  umask(022);
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("there"));
  ASSERT_EQ(chmod(native(dir.filePath("there")).constData(), 0755), 0);
  const QString deep = dir.filePath("there/state/Kestrow/session.json");
  EXPECT_EQ(replaceFile(native(deep).toStdString(), "{}", {.makeFolders = true}), std::nullopt);
  EXPECT_EQ(modeOf(dir.filePath("there")) & 07777, 0755U);
  EXPECT_EQ(modeOf(dir.filePath("there/state")) & 07777, 0700U);
  EXPECT_EQ(modeOf(dir.filePath("there/state/Kestrow")) & 07777, 0700U);
  EXPECT_EQ(modeOf(deep) & 07777, 0600U);
  const auto missing = replaceFile(native(dir.filePath("missing/file")).toStdString(), "{}");
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(missing->why, "the folder " + native(dir.filePath("missing")).toStdString() + " does not exist");
  umask(umaskBefore);
}

// On a disk with no room left, the new text cannot be written: the old file stays byte for byte,
// no temporary file is left, and the problem says so.
TEST(ReplaceFile, AFullDiskLeavesTheOldFileAsItWas) {
  testing::SmallDisk disk("8k");
  if (!disk.mounted()) GTEST_SKIP() << disk.whyNot();
  const QByteArray old(994, 's');
  const QString path = disk.path("session.json");
  writeFile(path, old);
  writeFile(disk.path("filler"), QByteArray(4096, 'f'));  // the second and last page
  for (int attempt = 0; attempt < 2; ++attempt) {
    const auto problem = replaceFile(native(path).toStdString(), std::string(1000, 'n'));
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->message.find("No space left on device"), std::string::npos) << problem->message;
    EXPECT_NE(problem->message.find("the file there is as it was"), std::string::npos) << problem->message;
    EXPECT_EQ(contents(path), old);
    EXPECT_FALSE(hasTemporaryFile(disk.path()));
  }
  QFile::remove(disk.path("filler"));
  EXPECT_EQ(replaceFile(native(path).toStdString(), std::string(1000, 'n')), std::nullopt) << "room again";
  EXPECT_EQ(contents(path), QByteArray(1000, 'n'));
}

// Removing takes a regular file and never a link or anything else; nothing there is no problem.
TEST(RemoveFile, RemovesOnlyARegularFile) {
  QTemporaryDir dir;
  const QDir folder(dir.path());
  writeFile(folder.filePath("target"), "kept");
  ASSERT_TRUE(QFile::link(folder.filePath("target"), folder.filePath("link")));
  ASSERT_TRUE(folder.mkdir("folder"));
  writeFile(folder.filePath("own"), "gone");
  EXPECT_EQ(removeFile(native(folder.filePath("own")).toStdString()), std::nullopt);
  EXPECT_FALSE(QFileInfo::exists(folder.filePath("own")));
  EXPECT_EQ(removeFile(native(folder.filePath("own")).toStdString()), std::nullopt) << "already gone";
  EXPECT_EQ(removeFile(native(folder.filePath("no-folder/own")).toStdString()), std::nullopt);
  const auto before = snapshot(dir.path());
  for (const char* name : {"link", "folder"}) {
    const auto problem = removeFile(native(folder.filePath(name)).toStdString());
    ASSERT_TRUE(problem.has_value()) << name;
    EXPECT_NE(problem->message.find("is not removed"), std::string::npos) << problem->message;
  }
  EXPECT_EQ(snapshot(dir.path()), before);
}

// One holder at a time: a second taking, even in the same process, finds it held and learns by
// whom; once the holder lets go, it can be taken again. The lock file is its own, 0600, and a
// symbolic link in its place is not followed.
TEST(ProcessLock, IsHeldByOneAtATime) {
  QTemporaryDir dir;
  const std::string guarded = native(dir.filePath("state/Kestrow/session.json")).toStdString();
  auto first = ProcessLock::take(guarded);
  ASSERT_TRUE(std::holds_alternative<ProcessLock>(first));
  const QString lockPath = QString::fromStdString(ProcessLock::lockPathFor(guarded));
  EXPECT_TRUE(lockPath.endsWith("/state/Kestrow/.session.json.kestrow-lock")) << lockPath.toStdString();
  EXPECT_EQ(modeOf(lockPath) & 07777, 0600U);
  EXPECT_EQ(modeOf(dir.filePath("state/Kestrow")) & 07777, 0700U);

  const auto second = ProcessLock::take(guarded);
  const auto* held = std::get_if<ProcessLock::HeldElsewhere>(&second);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->pid, std::optional<long>(getpid()));

  first = ProcessLock::HeldElsewhere{};  // lets go
  EXPECT_TRUE(std::holds_alternative<ProcessLock>(ProcessLock::take(guarded)));

  QTemporaryDir linked;
  writeFile(linked.filePath("elsewhere"), "the user's");
  ASSERT_TRUE(QFile::link(linked.filePath("elsewhere"), linked.filePath(".session.json.kestrow-lock")));
  const auto refused = ProcessLock::take(native(linked.filePath("session.json")).toStdString());
  ASSERT_TRUE(std::holds_alternative<FileProblem>(refused));
  EXPECT_NE(std::get<FileProblem>(refused).message.find("symbolic link"), std::string::npos);
  EXPECT_EQ(contents(linked.filePath("elsewhere")), "the user's");
}

}  // namespace
}  // namespace kestrow::platform
