#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/support/small_file.h"

namespace kestrow::platform {

// The files Kestrow writes (its session, its preferences, the lock beside the session, and the
// history's export for the user) all follow the same rules:
// - A file is replaced whole. The new text goes to a temporary file beside it, which is synced to
//   the disk and then renamed over the old one; the folder is synced after. A failure at any step
//   leaves the old file as it was, byte for byte, and takes the temporary file away again.
// - Nothing is written, made, renamed or removed through a symbolic link in the file's own place:
//   a link there is left as it is, and the write is refused.
// - The folder must be the user's (or root's) and writable by no one else, unless it is sticky
//   (as /tmp is), where no one else can remove, rename or replace what Kestrow puts there. A
//   symbolic link that leads to the folder must be the user's or root's. Group write counts as
//   no one else's only for the user's own private group.
// Every refusal and failure is a FileProblem whose sentence names the file and says why.

// The name of a temporary file for `name`, before its six random letters and digits: a name no
// one but Kestrow uses, so that the clean-up after a save cut short can tell its own files.
std::string temporaryPrefixFor(std::string_view name);

// Whether `gid` is the user's private group (the user's own primary group, of the user's name,
// with no one else in it): a folder only that group may write is as safe as one only the user may.
bool isPrivateGroup(gid_t gid);
// Whether `entry` is one of Kestrow's temporary files for `name` (`temporaryPrefixFor` and six
// ASCII letters or digits).
bool isTemporaryFileOf(std::string_view entry, std::string_view name);

// A folder opened for writing, checked as above; closed with the object.
class WritableFolder {
 public:
  WritableFolder(int fd, std::string path) : _fd(fd), _path(std::move(path)) {}
  WritableFolder(WritableFolder&& other) noexcept;
  WritableFolder& operator=(WritableFolder&& other) noexcept;
  WritableFolder(const WritableFolder&) = delete;
  WritableFolder& operator=(const WritableFolder&) = delete;
  ~WritableFolder();

  int fd() const { return _fd; }
  const std::string& path() const { return _path; }

 private:
  int _fd;
  std::string _path;
};

// What the opening of a folder found: the folder, that there is none (only when `make` is false),
// or why it may not be written.
using FolderOpening = std::variant<WritableFolder, NoFile, FileProblem>;
// Opens `folder` for writing; with `make`, first makes every folder of the path that is missing,
// one level at a time, each with mode 0700 (a folder that exists keeps its mode).
FolderOpening openFolderForWriting(const std::string& folder, bool make);

struct ReplaceOptions {
  // The permissions of a file made new, before the umask.
  mode_t mode = 0600;
  // Whether a file replaced keeps its own permissions, within `mode` (where the umask does not apply).
  bool keepPermissions = false;
  // Whether the missing folders of the path are made (see openFolderForWriting).
  bool makeFolders = false;
};

// Puts `contents` in place of the regular file at `path` (or where there is none yet), by the
// rules above.
std::optional<FileProblem> replaceFile(const std::string& path, std::string_view contents,
                                       const ReplaceOptions& options = {});

// Removes the regular file at `path`; none there is no problem. A symbolic link, or anything but
// a regular file, is left as it is and refused.
std::optional<FileProblem> removeFile(const std::string& path);

// Removes Kestrow's temporary files for `name` (see isTemporaryFileOf) in `folder`: regular files
// of the user's only, at least `olderThan` old, never what a symbolic link leads to. Returns how
// many went.
int removeTemporaryFiles(const WritableFolder& folder, std::string_view name, std::chrono::seconds olderThan);

// A lock one process at a time holds, from taking it to the end of the process, however it ends
// (the kernel lets go of it with the process). It is an flock on a file of its own beside the
// file it guards (`lockPathFor`), which holds the holder's process id.
class ProcessLock {
 public:
  // Another process holds it; its process id, when the lock file says it.
  struct HeldElsewhere {
    std::optional<long> pid;
  };
  using Taking = std::variant<ProcessLock, HeldElsewhere, FileProblem>;

  // Takes the lock for the file at `path`, making its folder as openFolderForWriting does.
  static Taking take(const std::string& path);
  static std::string lockPathFor(const std::string& path);

  ProcessLock(ProcessLock&& other) noexcept;
  ProcessLock& operator=(ProcessLock&& other) noexcept;
  ProcessLock(const ProcessLock&) = delete;
  ProcessLock& operator=(const ProcessLock&) = delete;
  ~ProcessLock();

 private:
  explicit ProcessLock(int fd) : _fd(fd) {}
  int _fd;
};

}  // namespace kestrow::platform
