#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

// The faults a history file meets on a real machine, made on real files for the tests.
namespace kestrow::testing {

// Makes `path` unwritable, also for root (which ignores permission bits) through the immutable
// attribute; `effective` says whether that worked. Undone when it goes.
class Unwritable {
 public:
  explicit Unwritable(QString path) : _path(std::move(path)) {
    QFile::setPermissions(_path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther |
                                     (QFileInfo(_path).isDir() ? QFile::ExeOwner : QFile::Permissions()));
    if (geteuid() == 0)
      _immutable = std::system(("chattr +i '" + _path.toStdString() + "' 2>/dev/null").c_str()) == 0;
  }
  ~Unwritable() { undo(); }
  Unwritable(const Unwritable&) = delete;
  Unwritable& operator=(const Unwritable&) = delete;

  bool effective() const { return geteuid() != 0 || _immutable; }
  void undo() {
    if (_undone) return;
    _undone = true;
    if (_immutable) [[maybe_unused]]
      int ignored = std::system(("chattr -i '" + _path.toStdString() + "'").c_str());
    QFile::setPermissions(_path, QFile::ReadOwner | QFile::WriteOwner |
                                     (QFileInfo(_path).isDir() ? QFile::ExeOwner : QFile::Permissions()));
  }

 private:
  QString _path;
  bool _immutable = false;
  bool _undone = false;
};

// Another program in the middle of a write: it holds the file's write lock (BEGIN EXCLUSIVE on a
// connection of its own) until it lets go or is destroyed.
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
  ~LockHolder() { undo(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  void undo() {
    if (_undone) return;
    _undone = true;
    {
      auto db = QSqlDatabase::database("holder");
      QSqlQuery(db).exec("ROLLBACK");
      db.close();
    }
    QSqlDatabase::removeDatabase("holder");
  }

 private:
  bool _undone = false;
};

// A small file system of its own at `folder` (a tmpfs, which only root may mount), and a filler file
// in it that takes every byte left, until makeRoom.
class FullDisk {
 public:
  // Why the fault cannot be made here, or empty when it is made.
  static std::string whyNot() {
    if (geteuid() != 0) return "a small file system of its own needs root to mount it";
    return {};
  }

  explicit FullDisk(QString folder) : _folder(std::move(folder)) {
    QDir().mkpath(_folder);
    _mounted = ::mount("tmpfs", QFile::encodeName(_folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                       "size=1m,mode=0700") == 0;
  }
  ~FullDisk() {
    makeRoom();
    if (_mounted) ::umount2(QFile::encodeName(_folder).constData(), MNT_DETACH);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  bool mounted() const { return _mounted; }
  // Takes what is left (the filler beside whatever is there), till the file system says it is full.
  void fill() {
    const QByteArray filler = QFile::encodeName(_folder + "/filler");
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::vector<char> block(4096, 'f');
    for (std::size_t size = block.size(); size > 0;) {
      if (::write(fd, block.data(), size) < 0) {
        if (errno != ENOSPC) break;
        size /= 2;  // the last bytes, in smaller blocks
      }
    }
    ::close(fd);
  }
  void makeRoom() { QFile::remove(_folder + "/filler"); }

 private:
  QString _folder;
  bool _mounted = false;
};

}  // namespace kestrow::testing
