/*
 * Checks, makes and tidies the folders and files the history keeps on disk, through POSIX calls
 * whose errno becomes a HistoryProblem or a plain reason. The checks look at a path's own entry
 * with lstat, so a link is seen as a link, and they count an absent path as no problem. Files are
 * replaced by way of a temporary neighbour whose name carries a fixed mark, and the clean-up finds
 * abandoned neighbours by that same mark. State is kept nowhere but in the file system, so a
 * caller checks a folder before working in it.
 */
#include "features/history/data/datasources/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/support/own_file.h"

namespace kestrow::private_files {
namespace {

using Kind = HistoryProblem::Kind;

QByteArray native(const QString& path) { return QFile::encodeName(path); }

std::string errnoText(int error) { return std::strerror(error); }

// Sorts an errno by what stands in the way: EROFS gives readOnly, ENOSPC gives full, and a code
// not listed, such as EIO, gives unavailable.
Kind kindOfError(int error) {
  if (error == EACCES || error == EROFS || error == EPERM) return Kind::readOnly;
  if (error == ENOSPC || error == EDQUOT) return Kind::full;
  return Kind::unavailable;
}

// Closes a descriptor when it goes.
struct Descriptor {
  // -1 means nothing is owned, which is also what a failed open leaves here, so the destructor
  // then closes nothing.
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// One write may take fewer bytes than it was given: if 4 of 10 go, the next turn offers the other
// 6. A signal's interruption is tried again; after any other failure errno still holds the cause
// for the caller's message.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Shared by replaceWhole, which makes names with it, and removeLeftovers, which looks for them;
// the two must keep the same form.
constexpr const char* newMark = ".new-";

}  // namespace

std::optional<HistoryProblem> folderProblem(const QString& folder, const std::string& what) {
  struct stat status {};
  const std::string name = what + " " + folder.toStdString();
  if (::lstat(native(folder).constData(), &status) != 0) {
    if (errno == ENOENT) return std::nullopt;
    return HistoryProblem{kindOfError(errno), name + " cannot be looked at: " + errnoText(errno) + "."};
  }
  if (S_ISLNK(status.st_mode)) {
    return HistoryProblem{Kind::unsafe, name + " is a symbolic link, which Kestrow does not follow; make it a "
                                               "folder of your own."};
  }
  if (!S_ISDIR(status.st_mode)) return HistoryProblem{Kind::unavailable, name + " is not a folder."};
  if (status.st_uid != ::geteuid()) {
    return HistoryProblem{Kind::unsafe, name + " belongs to another user, so Kestrow keeps nothing in it."};
  }
  // Debian gives each user a group of their own and a umask that lets it write: such a folder is
  // the user's alone all the same.
  if ((status.st_mode & S_IWOTH) != 0 ||
      ((status.st_mode & S_IWGRP) != 0 && !platform::isPrivateGroup(status.st_gid))) {
    return HistoryProblem{Kind::unsafe, name + " can be written by other users, so Kestrow keeps nothing in it "
                                               "(chmod 700 makes it yours alone)."};
  }
  return std::nullopt;
}

std::optional<HistoryProblem> makeFolders(const QString& folder, const std::string& what) {
  // Made one level at a time, so that each folder made gets 0700 and none that exists has its
  // mode changed.
  QString partial;
  // Each level is built from the root, so `folder` must be an absolute path. For /home/u/.local
  // the calls are for /home, /home/u and /home/u/.local.
  for (const QString& part : QDir::cleanPath(folder).split('/', Qt::SkipEmptyParts)) {
    partial += '/' + part;
    // EEXIST does not say what exists. A file at an upper level makes the next mkdir fail, but one
    // at the last level passes, so callers look at the result themselves.
    if (::mkdir(native(partial).constData(), 0700) != 0 && errno != EEXIST) {
      return HistoryProblem{kindOfError(errno),
                            what + " " + folder.toStdString() + " cannot be made: " + errnoText(errno) + "."};
    }
  }
  return std::nullopt;
}

void keepFolderPrivate(const QString& folder) {
  struct stat status {};
  if (::lstat(native(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
      status.st_uid != ::geteuid() || (status.st_mode & 077) == 0) {
    return;
  }
  // A read-only mount refuses; the folder then stays as it is, which is no harm.
  [[maybe_unused]] const int ignored = ::chmod(native(folder).constData(), status.st_mode & 07700);
}

std::optional<HistoryProblem> fileProblem(const QString& path, const std::string& what) {
  struct stat status {};
  const std::string name = what + " " + path.toStdString();
  if (::lstat(native(path).constData(), &status) != 0) {
    if (errno == ENOENT) return std::nullopt;
    return HistoryProblem{kindOfError(errno), name + " cannot be looked at: " + errnoText(errno) + "."};
  }
  if (S_ISLNK(status.st_mode)) {
    return HistoryProblem{Kind::unsafe,
                          name + " is a symbolic link, which Kestrow does not follow; it is left as it is."};
  }
  if (!S_ISREG(status.st_mode)) return HistoryProblem{Kind::unavailable, name + " is not a regular file."};
  return std::nullopt;
}

std::optional<std::string> replaceWhole(const QString& path, std::string_view bytes) {
  const QByteArray target = native(path);
  QByteArray temporary = native(path) + newMark + "XXXXXX";
  Descriptor file{::mkostemp(temporary.data(), O_CLOEXEC)};  // 0600, and O_EXCL: never an old file
  if (file.fd < 0) return "cannot make a new file beside " + path.toStdString() + ": " + errnoText(errno);
  const auto failed = [&](const std::string& step) -> std::optional<std::string> {
    // The reason is put together before the unlink, which could overwrite errno.
    const std::string reason = "cannot " + step + " " + path.toStdString() + ": " + errnoText(errno);
    ::unlink(temporary.constData());
    return reason;
  };
  if (!writeAll(file.fd, bytes)) return failed("write the new text of");
  if (::fsync(file.fd) != 0) return failed("flush the new text of");
  // The descriptor is given up before it is closed by hand, so that the destructor does not close
  // the same number again. Closing here lets a late write error stop the rename.
  const int fd = std::exchange(file.fd, -1);
  if (::close(fd) != 0) return failed("finish writing");
  // A rename replaces whatever is at the path, a link too, and never writes through it.
  if (::rename(temporary.constData(), target.constData()) != 0) return failed("put in place");
  Descriptor folder{::open(native(QFileInfo(path).path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  // The new file is already in place by now, so a failed flush of the folder is not reported as a
  // failed save.
  if (folder.fd >= 0) ::fsync(folder.fd);
  return std::nullopt;
}

void removeLeftovers(const QString& path) {
  const QFileInfo info(path);
  const QByteArray folder = native(info.path());
  const QByteArray prefix = native(info.fileName()) + newMark;
  DIR* entries = ::opendir(folder.constData());
  if (entries == nullptr) return;
  while (const dirent* entry = ::readdir(entries)) {
    const QByteArray name(entry->d_name);
    // The 6 is the length of mkostemp's XXXXXX. For history.json, "history.json.new-a1B2c3"
    // matches and "history.json.new-a1" does not.
    if (!name.startsWith(prefix) || name.size() != prefix.size() + 6) continue;
    struct stat status {};
    if (::fstatat(::dirfd(entries), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
      continue;
    }
    ::unlinkat(::dirfd(entries), entry->d_name, 0);
  }
  ::closedir(entries);
}

}  // namespace kestrow::private_files
