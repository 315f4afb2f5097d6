/*
 * Tests the INI preference store on real files, with QSettings as the measure of what the format
 * means. Most tests write a file, load a store from it with storeAt, save through setString and
 * then compare the bytes on disk with what the store itself returns. The two directions fail
 * differently: get throws a PreferenceStoreError that names the problem, while setString yields
 * false and leaves what was there. The tests work in temporary folders; those that need another
 * user's link or a small file system run only as root and otherwise say that they were skipped.
 */
#include "platform/prefs/ini_preference_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "support/await_task.h"

namespace kestrow::platform {
namespace {

using testing::awaitTask;

// A file that cannot be opened gives the same empty array as an empty one, so comparing two
// results also works where neither file exists.
QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncates a file that is already there and so keeps its inode and permissions. A failed ASSERT
// leaves only this helper, not the test that called it.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// Loads a new store on each call, so what it returns comes from the file and not from the memory
// of a store that has just saved.
std::shared_ptr<IniPreferenceStore> storeAt(const QString& path) {
  return awaitTask(IniPreferenceStore::loadFile(path));
}

// What QSettings reads under `key` from the file at `path`: the text, or that it holds no text.
std::string readByQSettings(const QString& path, const QString& key) {
  // QSettings treats [General] as the top level of an INI file, so a bare key such as "k" is
  // looked up in that section.
  QSettings settings(path, QSettings::IniFormat);
  const QVariant value = settings.value(key);
  if (!settings.contains(key)) return "<absent>";
  if (value.typeId() != QMetaType::QString) return "<not a text>";
  return value.toString().toStdString();
}

// Uses the same markers as readByQSettings, so the two results can be compared as plain strings,
// including the cases without a text.
std::string readByStore(const QString& path, const std::string& key) {
  const auto value = storeAt(path)->get(key);
  if (!value) return "<absent>";
  if (!value->isText()) return "<not a text>";
  return value->asText();
}

// Texts that need every rule of the format: quotes, escapes, blanks at the ends, separators,
// control characters (one before a hex digit), characters beyond ASCII and the @-forms.
const std::vector<std::string> trickyTexts = {
    "",
    "plain",
    R"({"focusDurationMinutes":30,"breakDurationMinutes":5,"soundEnabled":true,"notificationsEnabled":false})",
    " leading and trailing blanks ",
    R"(quote " and backslash \ and \" both)",
    "a, b; c = d",
    std::string("nul\0"
                "1 and \x01"
                "f and \x1f",
                18),
    std::string("@String(\0)", 10),
    "line\nbreak\ttab\rreturn\a\b\f\v",
    "caf\xC3\xA9 \xE2\x80\xA6 \xF0\x9F\x94\x94",
    "@at the start",
    "@@two",
    "@ByteArray(not bytes)",
    "@Invalid()",
    std::string(5000, 'x') + "\"",
};

// Checks both directions: the store's file against QSettings' file byte for byte, then each file
// read by the other side.
TEST(IniPreferenceStore, WritesTextsAsQSettingsDoesAndReadsThemAlike) {
  QTemporaryDir dir;
  // The texts with a NUL byte are given with their length, since a plain literal would end there.
  // One is also split into pieces, so that "\x01" followed by "f" is not taken as a single longer
  // escape.
  for (const auto& text : trickyTexts) {
    SCOPED_TRACE(text.substr(0, 60));
    const QString ours = dir.filePath("ours.conf");
    const QString theirs = dir.filePath("theirs.conf");
    // Both files go first, so each text is written into a new file and nothing of the previous
    // round takes part in the comparison.
    QFile::remove(ours);
    QFile::remove(theirs);
    EXPECT_TRUE(awaitTask(storeAt(ours)->setString("app_settings", text)));
    {
      // The inner block ends before the comparison because QSettings may hold its changes back
      // until it is destroyed.
      QSettings settings(theirs, QSettings::IniFormat);
      settings.setValue("app_settings", QString::fromStdString(text));
    }
    EXPECT_EQ(contents(ours), contents(theirs)) << "the same bytes as QSettings writes";
    EXPECT_EQ(readByQSettings(ours, "app_settings"), text);
    EXPECT_EQ(readByStore(theirs, "app_settings"), text);
    EXPECT_EQ(storeAt(ours)->get("app_settings"), StoredValue::text(text));
  }
}

// Files edited by hand: whatever QSettings reads from them, the store reads too.
TEST(IniPreferenceStore, ReadsHandEditedFilesAsQSettingsDoes) {
  // No expected values are listed, as QSettings supplies them. For instance, k=25, 5 without
  // quotes is a list to QSettings, so both readers must say "<not a text>", while the quoted form
  // is the text "25, 5".
  const std::vector<QByteArray> files = {
      "[General]\nk = spaced value  \n",
      "[General]\nk=\"quoted ; with = signs\"\n",
      "[General]\nk=value ; a comment\n",
      "[General]\n; k=commented out\nk=kept\n",
      "[General]\nk=25, 5\n",
      "[General]\nk=\"25, 5\"\n",
      "[General]\nk=@Invalid()\n",
      "[General]\nk=@ByteArray(abc)\n",
      "[General]\nk=@Variant(\\0\\0\\0\\x7f)\n",
      "[General]\nk=@@at\n",
      "[General]\nk=@other\n",
      "[General]\nk=first\nk=second\n",
      "[general]\nk=lower-case section\n",
      "k=before any section\n[Other]\nx=1\n",
      "[Other]\nk=not top-level\n",
      "\xEF\xBB\xBF[General]\nk=after a byte-order mark\n",
      "[General]\r\nk=crlf\r\n",
      "[General]\nk=joined \\\n  line\n",
      "[General]\nk=\"quoted\nacross a break\"\n",
      "[General]\nk=\\x41\\x42 and \\101 and \\q\n",
      "[General]\nk=\"a\" \"b\"\n",
      "[General]\nk=\n",
      "[General]\nk\n",
      "[General]\nk=\"unclosed\n",
  };
  QTemporaryDir dir;
  for (const auto& file : files) {
    SCOPED_TRACE(file.toStdString());
    const QString path = dir.filePath("hand.conf");
    writeFile(path, file);
    EXPECT_EQ(readByStore(path, "k"), readByQSettings(path, "k"));
  }
}

// Saving changes the one line and keeps every other byte: comments, other sections, other keys,
// a byte-order mark, and the file's permissions.
TEST(IniPreferenceStore, ASaveChangesOnlyItsOwnLine) {
  struct Case {
    const char* name;
    // Empty stands for no file at all, not for an empty file.
    QByteArray before;
    QByteArray after;
  };
  // The cases fix where the line goes: in place of the old one, else directly under [General],
  // else in a new [General] at the top of the file. Of several lines with the key, the last one's
  // place is used and the others are dropped.
  const std::vector<Case> cases = {
      {"no file", "", "[General]\napp_settings=new\n"},
      {"replaced in place",
       "; mine\n[General]\nother=1\napp_settings=old\nlast=2\n\n[Other]\napp_settings=elsewhere\n",
       "; mine\n[General]\nother=1\napp_settings=new\nlast=2\n\n[Other]\napp_settings=elsewhere\n"},
      {"added to [General]", "[General]\nother=1\n", "[General]\napp_settings=new\nother=1\n"},
      {"[General] created", "[Other]\nx=1\n", "[General]\napp_settings=new\n\n[Other]\nx=1\n"},
      {"byte-order mark kept", "\xEF\xBB\xBF[General]\napp_settings=old\n",
       "\xEF\xBB\xBF[General]\napp_settings=new\n"},
      {"duplicates merged into the last", "[General]\napp_settings=a\nx=1\napp_settings=b\n",
       "[General]\nx=1\napp_settings=new\n"},
      {"no final line break", "[General]\napp_settings=old", "[General]\napp_settings=new\n"},
  };
  QTemporaryDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath("Kestrow.conf");
    QFile::remove(path);
    if (!c.before.isEmpty()) {
      writeFile(path, c.before);
      // Set explicitly, so the check at the end does not depend on the umask the tests run under.
      ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0600), 0);
    }
    const auto store = storeAt(path);
    EXPECT_TRUE(awaitTask(store->setString("app_settings", "new")))
        << "a save that was written is reported as saved";
    EXPECT_EQ(contents(path), c.after);
    // Asks the store that did the saving, so its own copy has to follow the file; the next line
    // has QSettings read the same file.
    EXPECT_EQ(store->get("app_settings"), StoredValue::text("new"));
    EXPECT_EQ(readByQSettings(path, "app_settings"), "new");
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &status), 0);
    if (!c.before.isEmpty()) {
      EXPECT_EQ(status.st_mode & 0777, 0600u) << "the file keeps its permissions";
    }
  }
}

// A save reads the file again first: what else it gained meanwhile stays.
TEST(IniPreferenceStore, ASaveKeepsWhatTheFileGainedSinceStartUp) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Kestrow.conf");
  writeFile(path, "[General]\napp_settings=old\n");
  const auto store = storeAt(path);
  // Changed behind the loaded store's back. A save made from the copy read at start-up would drop
  // the added line.
  writeFile(path, "[General]\napp_settings=old\nadded=later\n");
  EXPECT_TRUE(awaitTask(store->setString("app_settings", "new")));
  EXPECT_EQ(contents(path), "[General]\napp_settings=new\nadded=later\n");
}

// Anything that is not a readable regular file: start-up goes on at once, a read names what is
// wrong, and a save leaves it as it is.
TEST(IniPreferenceStore, WhatIsNotAReadableFileIsNamedAndLeftAlone) {
  struct Case {
    const char* name;
    std::function<QString(const QDir&)> make;  // makes the case and returns the preference path
    // A part of the error text; the message must also contain the path.
    const char* says;
  };
  const std::vector<Case> cases = {
      {"a FIFO",
       [](const QDir& dir) {
         const QString path = dir.filePath("Kestrow.conf");
         // Opening a FIFO for reading normally blocks until someone opens it for writing, so a
         // store that simply opened its file would hang here.
         EXPECT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         return path;
       },
       "is a named pipe (FIFO), not a regular file"},
      {"a socket",
       [](const QDir& dir) {
         const QString path = dir.filePath("Kestrow.conf");
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         const QByteArray native = QFile::encodeName(path);
         // The path must be shorter than sun_path, so that the zero-initialised rest of the
         // address ends the string after the memcpy.
         EXPECT_LT(native.size(), static_cast<qsizetype>(sizeof address.sun_path));
         std::memcpy(address.sun_path, native.constData(), static_cast<std::size_t>(native.size()));
         // bind is what creates the socket file; it stays in the folder after the descriptor is
         // closed.
         EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         close(fd);
         return path;
       },
       "is a socket, not a regular file"},
      {"a device",
       [](const QDir& dir) {
         const QString path = dir.filePath("Kestrow.conf");
         // The device is reached through a link, so the store has to judge what the path leads to
         // and not only the path itself.
         EXPECT_TRUE(QFile::link("/dev/null", path));
         return path;
       },
       "is a device, not a regular file"},
      {"a folder",
       [](const QDir& dir) {
         const QString path = dir.filePath("Kestrow.conf");
         EXPECT_TRUE(dir.mkpath("Kestrow.conf"));
         return path;
       },
       "is a folder, not a regular file"},
      {"a symbolic link loop",
       [](const QDir& dir) {
         EXPECT_TRUE(QFile::link(dir.filePath("b"), dir.filePath("Kestrow.conf")));
         // Each link names the other, so resolving either never arrives at a file.
         EXPECT_TRUE(QFile::link(dir.filePath("Kestrow.conf"), dir.filePath("b")));
         return dir.filePath("Kestrow.conf");
       },
       "symbolic links go round in a loop"},
      {"its folder is a file",
       [](const QDir& dir) {
         writeFile(dir.filePath("Kestrow"), "not a folder");
         return dir.filePath("Kestrow/Kestrow.conf");
       },
       "a part of its folder path is a file"},
      {"too large",
       [](const QDir& dir) {
         const QString path = dir.filePath("Kestrow.conf");
         // Here the file as a whole is refused, by its size. A file with one value just over 1 MiB
         // is still read, as AValueTooLargeIsReportedUnreadAndCanBeReplaced shows.
         writeFile(path, "[General]\napp_settings=" + QByteArray(3 * 1024 * 1024, 'x') + "\n");
         return path;
       },
       "is too large to be preferences"},
      {"unreadable",
       [](const QDir& dir) {
         const QString path = dir.filePath("Kestrow.conf");
         writeFile(path, "[General]\napp_settings={}\n");
         EXPECT_EQ(chmod(QFile::encodeName(path).constData(), 0), 0);
         return path;
       },
       "cannot be read: Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Permission bits do not stop root from reading, so the error this case expects would not
    // come.
    if (std::string(c.name) == "unreadable" && geteuid() == 0) {
      std::cout << "[ SKIPPED  ] unreadable: root reads a file of mode 000\n";
      continue;
    }
    QTemporaryDir dir;
    const QString path = c.make(QDir(dir.path()));
    // Zeroed, because lstat fails for a path that runs through a file; before and after then still
    // compare equal.
    struct stat before {};
    lstat(QFile::encodeName(path).constData(), &before);

    const auto store = storeAt(path);  // returns at once, even for a FIFO no one writes to
    try {
      // Loading the store did not fail; the problem comes out only here, when a value is asked
      // for.
      store->get("app_settings");
      ADD_FAILURE() << "read without an error";
    } catch (const PreferenceStoreError& error) {
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find(path.toStdString()), std::string::npos) << "names the file";
    }
    EXPECT_FALSE(awaitTask(store->setString("app_settings", "{}")));
    struct stat after {};
    lstat(QFile::encodeName(path).constData(), &after);
    EXPECT_EQ(after.st_mode, before.st_mode) << "left as it was";
    // The same inode shows that no new file was moved into its place; the mode above also covers
    // the file type, so a FIFO must still be a FIFO.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, before.st_size);
  }
}

// A symbolic link to the file stays a link: the save goes to the file it names.
TEST(IniPreferenceStore, ASaveWritesThroughASymbolicLink) {
  QTemporaryDir dir;
  QDir(dir.path()).mkpath("dotfiles");
  const QString real = dir.filePath("dotfiles/Kestrow.conf");
  const QString link = dir.filePath("Kestrow.conf");
  writeFile(real, "[General]\napp_settings=old\n");
  // The target is relative, so it has to be resolved against the folder of the link and not the
  // working directory of the process.
  ASSERT_TRUE(QFile::link("dotfiles/Kestrow.conf", link));
  const auto store = storeAt(link);
  EXPECT_EQ(store->get("app_settings"), StoredValue::text("old"));
  EXPECT_TRUE(awaitTask(store->setString("app_settings", "new")));
  // A save that simply renamed a new file onto this path would have replaced the link with a
  // regular file and left the real one old.
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(contents(real), "[General]\napp_settings=new\n");
}

TEST(IniPreferenceStore, AValueTooLargeIsReportedUnreadAndCanBeReplaced) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Kestrow.conf");
  // One byte over 1 MiB: 1024 * 1024 + 1 = 1048577, the number the error message has to give.
  writeFile(path, "[General]\nkept=1\napp_settings=" + QByteArray(1024 * 1024 + 1, 'x') + "\n");
  const auto store = storeAt(path);
  // The limit applies to the single value, so the other keys of the file stay readable.
  EXPECT_EQ(store->get("kept"), StoredValue::text("1"));
  try {
    store->get("app_settings");
    ADD_FAILURE() << "read without an error";
  } catch (const PreferenceStoreError& error) {
    EXPECT_NE(std::string(error.what()).find("too large to be read: 1048577 bytes"), std::string::npos)
        << error.what();
  }
  // The old value need not be readable to be replaced, so a user is not stuck with it.
  EXPECT_TRUE(awaitTask(store->setString("app_settings", "{}")));
  EXPECT_EQ(contents(path), "[General]\nkept=1\napp_settings={}\n");
}

TEST(IniPreferenceStore, KeysThatAreNotPlainNamesAreNotWritten) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Kestrow.conf");
  const auto store = storeAt(path);
  // Each of these would be ambiguous or need escaping as a key in the file: "a=b" would end the
  // key at the equals sign, "[x]" looks like a section, and QSettings takes the slash as a group
  // separator.
  for (const char* key : {"", "a b", "a/b", "a=b", "[x]", "caf\xC3\xA9"}) {
    EXPECT_FALSE(awaitTask(store->setString(key, "1"))) << key;
  }
  // A refused key must not even leave an empty file behind.
  EXPECT_FALSE(QFileInfo::exists(path));
}

// A file system of 8 KiB of its own, so that the disk can be full or read-only. Needs root (mount);
// the cases are skipped, saying so, without it.
class OnASmallDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(_dir.isValid());
    _mount = QFile::encodeName(_dir.path());
    if (mount("kestrow-test", _mount.constData(), "tmpfs", 0, "size=8k") != 0) {
      GTEST_SKIP() << "no tmpfs could be mounted (" << std::strerror(errno) << "); the test needs root";
    }
    // Set only after the mount worked. GoogleTest runs TearDown after a skipped SetUp too, and it
    // must not unmount anything then.
    _mounted = true;
  }
  void TearDown() override {
    // Runs before _dir is destroyed, so the folder is no longer a mount point when it is removed.
    // MNT_DETACH lets the unmount succeed even if something in it is still open.
    if (_mounted) umount2(_mount.constData(), MNT_DETACH);
  }
  QString path(const char* name) const { return _dir.filePath(name); }
  // Changes the options of the mounted file system and keeps its files, which a second plain mount
  // would hide.
  void remount(const char* options, unsigned long flags = 0) {
    ASSERT_EQ(mount("kestrow-test", _mount.constData(), "tmpfs", MS_REMOUNT | flags, options), 0)
        << std::strerror(errno);
  }

 private:
  QTemporaryDir _dir;
  QByteArray _mount;
  bool _mounted = false;
};

// On a disk with room for one more block at most, a save either writes the whole new text and
// says so, or leaves the previous file byte for byte and says it failed.
TEST_F(OnASmallDisk, ASaveWritesAllOrLeavesThePreviousFileAsItWas) {
  ASSERT_TRUE(QDir().mkpath(path("Kestrow")));
  const QString settings = path("Kestrow/Kestrow.conf");
  const QByteArray before = "[General]\napp_settings=thirty\n";
  struct Case {
    const char* name;
    qsizetype filler;  // bytes taken by another file
    std::string value;
    bool saves;
  };
  // tmpfs hands out whole pages. With pages of 4 KiB the 8 KiB hold two: the settings file takes
  // one, which leaves one for a new file beside it. "{}" fits there, 6 KiB would need two pages,
  // and a filler of 4096 bytes leaves none.
  const std::vector<Case> cases = {
      {"one block free, a short text", 0, "{}", true},
      {"one block free, a text of two", 0, std::string(6 * 1024, 'x'), false},
      {"full", 4096, "{}", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The filler goes before the settings are written again, so that this preparation does not
    // itself run out of room.
    QFile::remove(path("filler"));
    writeFile(settings, before);
    if (c.filler > 0) writeFile(path("filler"), QByteArray(c.filler, 'f'));
    const auto store = storeAt(settings);
    EXPECT_EQ(awaitTask(store->setString("app_settings", c.value)), c.saves);
    if (c.saves) {
      EXPECT_EQ(contents(settings), "[General]\napp_settings=" + QByteArray::fromStdString(c.value) + "\n");
    } else {
      EXPECT_EQ(contents(settings), before);
      EXPECT_EQ(store->get("app_settings"), StoredValue::text("thirty"))
          << "a failed write is not served as stored";
    }
    // The filler lies one folder up and is not counted, so the one entry is the settings file.
    EXPECT_EQ(QDir(path("Kestrow")).entryList(QDir::Files | QDir::Hidden).size(), 1)
        << "no temporary file left";
  }

  // Read-only: nothing can be created at all.
  QFile::remove(path("filler"));
  writeFile(settings, before);
  // The size is raised along with the read-only flag, so that lack of room cannot be the reason
  // the save fails.
  remount("size=64k", MS_RDONLY);
  EXPECT_FALSE(awaitTask(storeAt(settings)->setString("app_settings", "{}")));
  EXPECT_EQ(contents(settings), before);
}

// What saves cut short left behind goes once it is old, known by names only Kestrow gives its
// files (and the one lock file QSettings left, known by what it holds); every other file stays,
// whatever its name looks like, and so does everything beside the file a link leads to.
TEST(IniPreferenceStore, LeftoversOfInterruptedSavesAreRemovedOnceOld) {
  QTemporaryDir dir;
  const QDir folder(dir.path());
  const auto age = [](const QString& path, int seconds) {
    // Sets the access and the modification time alike, so the file looks old by either.
    const utimbuf times{time(nullptr) - seconds, time(nullptr) - seconds};
    ASSERT_EQ(utime(QFile::encodeName(path).constData(), &times), 0) << path.toStdString();
  };
  // Files are made 120 seconds old, so a file that stays does so for its name or contents and not
  // for being new.
  const auto make = [&](const QDir& where, const QString& name, const QByteArray& text = "x") {
    writeFile(where.filePath(name), text);
    age(where.filePath(name), 120);
  };
  // The second line names the program that holds the lock. The lock file made further down differs
  // there and has to stay.
  const QByteArray qLockFileOfKestrow = "4242\nKestrow\nhost\n0f5c9a2e\n6b1d\n";
  const QString settings = folder.filePath("Kestrow.conf");
  writeFile(settings, "[General]\napp_settings={}\n");
  const QStringList ours = {".Kestrow.conf.kestrow-new-aB3dE9", ".Kestrow.conf.kestrow-new-zz0000",
                            "Kestrow.conf.lock"};
  // Near misses of the names to be removed: an ending that is too short or has a hyphen in it,
  // another file's name in front, or a six-character ending without the kestrow-new part.
  const QStringList theirs = {"Kestrow.conf.Backup",
                              "Kestrow.conf.OLD123",
                              "Kestrow.conf.aB3dE9",
                              "Kestrow.conf.backup",
                              "Kestrow.conf.abc",
                              ".Kestrow.conf.kestrow-new-abc",
                              ".Kestrow.conf.kestrow-new-aB3-E9",
                              ".Other.conf.kestrow-new-aB3dE9",
                              "Other.conf.aB3dE9",
                              "notes.txt"};
  for (const QString& name : ours + theirs)
    make(folder, name, name.endsWith(".lock") ? qLockFileOfKestrow : "x");
  make(folder, ".Kestrow.conf.kestrow-new-Zz0000");
  age(folder.filePath(".Kestrow.conf.kestrow-new-Zz0000"), 10);  // a save may still be writing it
  writeFile(folder.filePath("elsewhere"), "x");
  // The name fits the pattern, but the entry is a symbolic link and not a file that a save wrote,
  // so it has to stay, and its target too.
  ASSERT_TRUE(QFile::link(folder.filePath("elsewhere"), folder.filePath(".Kestrow.conf.kestrow-new-Lnk123")));

  // The result counts the files removed, here the three in ours.
  EXPECT_EQ(IniPreferenceStore::removeLeftovers(settings), 3);
  QStringList expected = theirs + QStringList{"Kestrow.conf", ".Kestrow.conf.kestrow-new-Zz0000",
                                              ".Kestrow.conf.kestrow-new-Lnk123", "elsewhere"};
  expected.sort();
  EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name).join(' ').toStdString(),
            expected.join(' ').toStdString());
  EXPECT_EQ(contents(settings), "[General]\napp_settings={}\n");

  // A lock file that some other program's QLockFile wrote is not Kestrow's.
  QTemporaryDir other;
  make(QDir(other.path()), "Kestrow.conf.lock", "4242\nsyncthing\nhost\n");
  EXPECT_EQ(IniPreferenceStore::removeLeftovers(QDir(other.path()).filePath("Kestrow.conf")), 0);
  EXPECT_TRUE(QFileInfo::exists(QDir(other.path()).filePath("Kestrow.conf.lock")));

  // Through a link, only the link's own folder is cleared: nothing beside its target goes, not
  // even what looks like Kestrow's own.
  QTemporaryDir linked;
  const QDir config(linked.path());
  ASSERT_TRUE(config.mkpath("config/Kestrow"));
  ASSERT_TRUE(config.mkpath("data"));
  writeFile(config.filePath("data/data.db"), "the user's database");
  // These names fit the target file's name as the earlier ones fitted Kestrow.conf, so they would
  // be at risk if the path were resolved before looking for leftovers.
  const QStringList besideTheTarget = {"data.db.Backup", "data.db.A1b2C3", "data.db.lock",
                                       ".data.db.kestrow-new-aB3dE9"};
  for (const QString& name : besideTheTarget) {
    make(QDir(config.filePath("data")), name, name.endsWith(".lock") ? qLockFileOfKestrow : "x");
  }
  ASSERT_TRUE(QFile::link(config.filePath("data/data.db"), config.filePath("config/Kestrow/Kestrow.conf")));
  EXPECT_EQ(IniPreferenceStore::removeLeftovers(config.filePath("config/Kestrow/Kestrow.conf")), 0);
  QStringList left = besideTheTarget + QStringList{"data.db"};
  left.sort();
  EXPECT_EQ(
      QDir(config.filePath("data")).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(' ').toStdString(),
      left.join(' ').toStdString());
}

// A save never goes through a link that is not the user's own or leads to nothing, nor into a
// folder that someone else can write: it fails, the links and files stay as they were, and stderr
// says why, once until a save works again.
TEST(IniPreferenceStore, ASaveGoesOnlyWhereTheUserPutTheFile) {
  struct Case {
    const char* name;
    bool needsRoot;
    std::function<QString(const QDir&)> make;  // returns the preference file's path
    const char* says;
  };
  const auto link = [](const QString& target, const QString& at) { EXPECT_TRUE(QFile::link(target, at)); };
  const Case cases[] = {
      {"a dangling link", false,
       [&](const QDir& dir) {
         link(dir.filePath("made-through-the-link"), dir.filePath("Kestrow.conf"));
         return dir.filePath("Kestrow.conf");
       },
       "which does not exist; Kestrow makes no file through a link"},
      {"a link of another user's", true,
       [&](const QDir& dir) {
         writeFile(dir.filePath("bashrc"), "# the user's own\n");
         link(dir.filePath("bashrc"), dir.filePath("Kestrow.conf"));
         // lchown changes the owner of the link itself; chown would follow it and change the file
         // it names. The uid 65534 comes back in the expected message.
         EXPECT_EQ(lchown(QFile::encodeName(dir.filePath("Kestrow.conf")).constData(), 65534, 65534), 0);
         return dir.filePath("Kestrow.conf");
       },
       "is a symbolic link of another user's (uid 65534), which Kestrow does not follow"},
      {"the user's link to another user's link", true,
       [&](const QDir& dir) {
         writeFile(dir.filePath("bashrc"), "# the user's own\n");
         link(dir.filePath("bashrc"), dir.filePath("planted"));
         EXPECT_EQ(lchown(QFile::encodeName(dir.filePath("planted")).constData(), 65534, 65534), 0);
         // Two steps: the first link is the user's own and only the second belongs to someone
         // else, so checking the first alone would let the save through.
         link(dir.filePath("planted"), dir.filePath("Kestrow.conf"));
         return dir.filePath("Kestrow.conf");
       },
       "planted is a symbolic link of another user's"},
      {"the user's link into a folder everyone can write", false,
       [&](const QDir& dir) {
         EXPECT_TRUE(dir.mkdir("shared"));
         // The mode is set after mkdir, because the umask would take the write bits away from a
         // mode given at creation.
         EXPECT_EQ(chmod(QFile::encodeName(dir.filePath("shared")).constData(), 0777), 0);
         writeFile(dir.filePath("shared/Kestrow.conf"), "[General]\napp_settings=old\n");
         link(dir.filePath("shared/Kestrow.conf"), dir.filePath("Kestrow.conf"));
         return dir.filePath("Kestrow.conf");
       },
       "can be written by other users"},
      {"a folder everyone can write", false,
       [&](const QDir& dir) {
         EXPECT_TRUE(dir.mkdir("Kestrow"));
         EXPECT_EQ(chmod(QFile::encodeName(dir.filePath("Kestrow")).constData(), 0777), 0);
         return dir.filePath("Kestrow/Kestrow.conf");
       },
       "can be written by other users"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && geteuid() != 0) {
      std::cout << "[ SKIPPED  ] " << c.name << ": only root can hand a link to another user\n";
      continue;
    }
    QTemporaryDir dir;
    const QString path = c.make(QDir(dir.path()));
    const auto store = storeAt(path);
    // Taken after the case is set up and before the saves, so any entry a failed save adds or
    // removes shows in the comparison below.
    const auto before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    const QByteArray bashrc = contents(dir.filePath("bashrc"));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(awaitTask(store->setString("app_settings", "{}")));
    // Fails for the same reason as the first save. It must not write to stderr again, which the
    // exact comparison with a single message checks.
    EXPECT_FALSE(awaitTask(store->setString("app_settings", "{}")));
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(store->writeProblem().has_value());
    EXPECT_NE(store->writeProblem()->find(c.says), std::string::npos) << *store->writeProblem();
    EXPECT_EQ(said, "kestrow: the preferences are not saved: " + *store->writeProblem() + "\n")
        << "said once";
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System).join(' ').toStdString(),
        before.join(' ').toStdString());
    // In the cases without this file both sides are empty; where it exists, it shows that nothing
    // was written through the link.
    EXPECT_EQ(contents(dir.filePath("bashrc")), bashrc);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("made-through-the-link")));
  }
}

// A new preference file is 0600, in folders of 0700 that Kestrow makes; one a previous Kestrow
// left (0644) keeps being read and is 0600 from the next save on.
TEST(IniPreferenceStore, KeepsThePreferencesToTheUserAlone) {
  // With this umask, files and folders made in the usual way would be 0644 and 0755, so the 0600
  // and 0700 expected below have to come from the store.
  const mode_t umaskBefore = umask(022);
  const auto modeOf = [](const QString& path) {
    struct stat status {};
    // A path that does not exist gives 0, which matches none of the expected modes.
    return lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
  };
  QTemporaryDir dir;
  // Neither of the two folders exists yet, so the save has to make both, and each is checked.
  const QString fresh = dir.filePath("config/Kestrow/Kestrow.conf");
  EXPECT_TRUE(awaitTask(storeAt(fresh)->setString("app_settings", "{}")));
  EXPECT_EQ(modeOf(fresh), 0600U);
  EXPECT_EQ(modeOf(dir.filePath("config")), 0700U);
  EXPECT_EQ(modeOf(dir.filePath("config/Kestrow")), 0700U);

  const QString old = dir.filePath("Kestrow.conf");
  writeFile(old, "[General]\napp_settings=fifty\n");
  ASSERT_EQ(chmod(QFile::encodeName(old).constData(), 0644), 0);
  const auto store = storeAt(old);
  EXPECT_EQ(store->get("app_settings"), StoredValue::text("fifty"));
  EXPECT_TRUE(awaitTask(store->setString("app_settings", "{}")));
  EXPECT_EQ(modeOf(old), 0600U);
  // The umask belongs to the whole process, so it is put back for the tests that run after this
  // one.
  umask(umaskBefore);
}

}  // namespace
}  // namespace kestrow::platform
