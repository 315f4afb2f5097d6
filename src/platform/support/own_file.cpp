/*
 * Writes, replaces and removes files so that a crash or another user's link or file does not leave
 * half-written contents or lead a write elsewhere, and holds a lock against other processes. File
 * operations first go through openFolderForWriting, which checks a folder and returns an open
 * descriptor; later calls take names relative to that descriptor, so renaming the folder's path
 * midway does not redirect them. replaceFile builds the new contents in a temporary file beside
 * the target and renames it over; leftovers of interrupted writes are found by the same name
 * pattern and deleted by removeTemporaryFiles. Failures come back as values with a message, not as
 * exceptions.
 */
#include "platform/support/own_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace kestrow::platform {
namespace {

std::string errnoText(int error) { return std::strerror(error); }

struct SplitPath {
  std::string folder;
  std::string name;
};

// Cuts at the last slash: "/a/b" gives "/a" and "b", "/b" gives "/" and "b", and a bare "b" gives
// "." and "b". A path ending in a slash gives an empty name, which replaceFile refuses.
SplitPath split(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Root counts as well as the effective user, since root can change the user's files whatever a
// folder's permissions say.
bool isOwnerWeTrust(uid_t owner) { return owner == geteuid() || owner == 0; }

// Why the folder Kestrow is to write in is not safe for it, or nothing when it is.
std::optional<std::string> unsafeFolder(const struct stat& status) {
  // Each text starts with a space because the caller puts it straight after the folder's path.
  if (!S_ISDIR(status.st_mode)) return " is " + kindOfFile(status.st_mode) + ", not a folder";
  if (!isOwnerWeTrust(status.st_uid)) {
    return " belongs to another user (uid " + std::to_string(status.st_uid) +
           "), so Kestrow writes nothing there";
  }
  // Group write access counts as others' access unless the group is the user's own: 0775 passes
  // with a private group and is refused with a shared one.
  const bool othersWrite =
      (status.st_mode & S_IWOTH) != 0 || ((status.st_mode & S_IWGRP) != 0 && !isPrivateGroup(status.st_gid));
  // With the sticky bit, others may add entries but not rename or delete those of someone else, so
  // a folder with mode 1777 passes where 0777 does not.
  if (othersWrite && (status.st_mode & S_ISVTX) == 0) {
    return " can be written by other users, so Kestrow writes nothing there (a link or file someone else put "
           "there could lead its writes elsewhere)";
  }
  return std::nullopt;
}

std::optional<FileProblem> makeFolders(const std::string& folder) {
  // One level at a time, so that each folder made gets 0700 and none that exists changes.
  std::string partial;
  std::size_t at = 0;
  while (at < folder.size()) {
    // Searching from at + 1 steps over the slash found last. For "/a/b" the rounds give "/a", then
    // "/a/b"; for "a//b" they give "a", then "a/", which the check below skips, then "a//b".
    const auto next = folder.find('/', at + 1);
    partial = folder.substr(0, next);
    at = next == std::string::npos ? folder.size() : next;
    if (partial.empty() || partial == "/" || partial.back() == '/') continue;
    // EEXIST also comes when a plain file has that name; openFolderForWriting finds that out
    // afterwards, as it opens with O_DIRECTORY.
    if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
      return FileProblem{"the folder " + folder + " cannot be made: " + errnoText(errno)};
    }
  }
  return std::nullopt;
}

// Gives six characters, one for each byte. isTemporaryFileOf expects exactly this length and
// alphabet, so change them together or leftovers are no longer recognised.
std::string randomLettersAndDigits() {
  static constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::array<unsigned char, 6> bytes{};
  if (getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
    // No randomness to be had: the name only needs to differ from the last attempt, and O_EXCL
    // keeps a clash from doing harm.
    static unsigned counter = 0;
    const unsigned seed = static_cast<unsigned>(getpid()) * 2654435761U + ++counter * 40503U;
    // Each byte is an eight-bit window of the seed, moved on by five bits; the largest shift is
    // 25, within the 32 bits of the seed.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(seed >> (i * 5));
  }
  std::string text;
  // The alphabet has 62 characters, so byte 61 gives '9' and byte 62 starts over at 'A'.
  for (const unsigned char byte : bytes) text += alphabet[byte % alphabet.size()];
  return text;
}

std::string lockNameFor(std::string_view name) { return "." + std::string(name) + ".kestrow-lock"; }

}  // namespace

// Whether `gid` is the user's private group: the user's own primary group, of the user's name,
// with no one else listed in it.
bool isPrivateGroup(gid_t gid) {
  // The C library puts the strings of the record in this buffer and answers ERANGE when it is too
  // small. The size doubles from 16 KiB to at most 1 MiB; if that is still too little, no record
  // is found and the answer is false, which makes a group-writable folder count as open to others.
  std::vector<char> buffer(16384);
  passwd user{};
  passwd* foundUser = nullptr;
  while (getpwuid_r(geteuid(), &user, buffer.data(), buffer.size(), &foundUser) == ERANGE &&
         buffer.size() < (1 << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  if (foundUser == nullptr || user.pw_gid != gid) return false;
  const std::string userName = user.pw_name;
  std::vector<char> groupBuffer(16384);
  group entry{};
  group* found = nullptr;
  while (getgrgid_r(gid, &entry, groupBuffer.data(), groupBuffer.size(), &found) == ERANGE &&
         groupBuffer.size() < (1 << 20)) {
    groupBuffer.resize(groupBuffer.size() * 2);
  }
  if (found == nullptr || userName != entry.gr_name) return false;
  // The member list ends in a null pointer and is often empty for a private group; the user's own
  // name in it does no harm.
  for (char** member = entry.gr_mem; *member != nullptr; ++member) {
    if (userName != *member) return false;
  }
  return true;
}

std::string temporaryPrefixFor(std::string_view name) { return "." + std::string(name) + ".kestrow-new-"; }

// For the name "a.json", ".a.json.kestrow-new-Ab12Cd" matches. The exact length and the character
// check keep out the user's own files that merely begin the same way, since a match may lead to
// deletion.
bool isTemporaryFileOf(std::string_view entry, std::string_view name) {
  const std::string prefix = temporaryPrefixFor(name);
  if (entry.size() != prefix.size() + 6 || entry.substr(0, prefix.size()) != prefix) return false;
  for (const char ch : entry.substr(prefix.size())) {
    const bool letterOrDigit =
        (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
    if (!letterOrDigit) return false;
  }
  return true;
}

// The source is left with -1, which the destructor skips, so one object at a time owns the
// descriptor and it is closed once.
WritableFolder::WritableFolder(WritableFolder&& other) noexcept
    : _fd(std::exchange(other._fd, -1)), _path(std::move(other._path)) {}

WritableFolder& WritableFolder::operator=(WritableFolder&& other) noexcept {
  if (this != &other) {
    if (_fd >= 0) close(_fd);
    _fd = std::exchange(other._fd, -1);
    _path = std::move(other._path);
  }
  return *this;
}

WritableFolder::~WritableFolder() {
  if (_fd >= 0) close(_fd);
}

// NoFile is returned only when `make` is false; with `make` set, a folder still missing after
// makeFolders is a problem.
FolderOpening openFolderForWriting(const std::string& folder, bool make) {
  if (make) {
    if (auto problem = makeFolders(folder)) return *problem;
  }
  const auto problem = [&folder](const std::string& what) {
    return FileProblem{"the folder " + folder + what};
  };
  struct stat named {};
  // lstat looks at the link itself, where the open below follows it. A link owned by the user or
  // root is thus accepted, and the folder it leads to is then checked in its own right.
  if (lstat(folder.c_str(), &named) != 0) {
    if (errno == ENOENT && !make) return NoFile{};
    return problem(" cannot be opened: " + errnoText(errno));
  }
  if (S_ISLNK(named.st_mode) && !isOwnerWeTrust(named.st_uid)) {
    return problem(" is a symbolic link of another user's (uid " + std::to_string(named.st_uid) +
                   "), which Kestrow does not follow");
  }
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT && !make) return NoFile{};
    return problem(" cannot be opened: " + errnoText(errno));
  }
  // Takes ownership before the checks, so the early returns below close the descriptor.
  WritableFolder opened(fd, folder);
  struct stat status {};
  // The check is made on the open descriptor, not on the path again, so the folder checked is the
  // one that later calls use even if the path is changed in between.
  if (fstat(fd, &status) != 0) return problem(" cannot be opened: " + errnoText(errno));
  if (auto unsafe = unsafeFolder(status)) return problem(*unsafe);
  return opened;
}

// Returns nothing on success. A problem is reported with two texts, one naming the path and one
// with the reason alone.
std::optional<FileProblem> replaceFile(const std::string& path, std::string_view contents,
                                       const ReplaceOptions& options) {
  const auto refused = [&path](const std::string& why) {
    return FileProblem{path + " is not written: " + why, why};
  };
  // Says the old file is untouched, which holds only up to the rename; the folder sync after it
  // words its own message.
  const auto failed = [&path](const std::string& step, int error) {
    const std::string why = step + ": " + errnoText(error) + "; the file there is as it was";
    return FileProblem{
        path + " could not be written (" + step + ": " + errnoText(error) + "); the file there is as it was",
        why};
  };
  const auto [folderPath, name] = split(path);
  if (name.empty() || name == "." || name == "..") return refused("that is not the name of a file");
  auto opening = openFolderForWriting(folderPath, options.makeFolders);
  if (auto* problem = std::get_if<FileProblem>(&opening)) return refused(problem->message);
  if (std::holds_alternative<NoFile>(opening)) return refused("the folder " + folderPath + " does not exist");
  const auto& folder = std::get<WritableFolder>(opening);

  struct stat existing {};
  const bool exists = fstatat(folder.fd(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) return failed("looking at it", errno);
  if (exists && S_ISLNK(existing.st_mode)) {
    return refused("it is a symbolic link, which Kestrow did not make; it is left as it is");
  }
  if (exists && !S_ISREG(existing.st_mode))
    return refused("it is " + kindOfFile(existing.st_mode) + ", not a regular file");
  // Kept permissions can only narrow `options.mode`: with 0600 asked for, an existing 0644 gives
  // 0600 and an existing 0400 stays 0400.
  const mode_t mode =
      exists && options.keepPermissions ? (existing.st_mode & options.mode & 07777) : options.mode;

  const std::string prefix = temporaryPrefixFor(name);
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = prefix + randomLettersAndDigits();
    // O_EXCL makes the call fail on any entry of that name, links included, so nothing existing is
    // opened. Only such a clash is tried again with a new name; another error ends the loop at
    // once.
    fd = openat(folder.fd(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return failed("making a temporary file beside it", errno);
  // Callers pass errno as an argument, so it is read before close and unlinkat here can change it.
  const auto abandon = [&](const std::string& step, int error) {
    if (fd >= 0) close(fd);
    unlinkat(folder.fd(), temporary.c_str(), 0);
    return failed(step, error);
  };
  // The umask may have taken bits away when the file was created; fchmod sets the kept mode
  // exactly.
  if (exists && options.keepPermissions && fchmod(fd, mode) != 0)
    return abandon("keeping its permissions", errno);
  std::size_t written = 0;
  while (written < contents.size()) {
    // A write may take only part: of 10 bytes with 4 taken, the next round sends the remaining 6
    // from offset 4.
    const ssize_t put = write(fd, contents.data() + written, contents.size() - written);
    if (put < 0) {
      if (errno == EINTR) continue;
      return abandon("writing", errno);
    }
    written += static_cast<std::size_t>(put);
  }
  // The contents must reach the disk before the rename does, or a crash could leave the name on a
  // file with missing data.
  if (fsync(fd) != 0) return abandon("syncing to the disk", errno);
  const int closing = close(fd);
  // Marks the descriptor as closed even if close failed, so that abandon does not close a number
  // that may already belong to something else.
  fd = -1;
  if (closing != 0) return abandon("closing", errno);
  // The rename is atomic within one file system, hence the temporary file in the same folder: a
  // reader opens either the old file or the whole new one.
  if (renameat(folder.fd(), temporary.c_str(), folder.fd(), name.c_str()) != 0) {
    return abandon("putting it in place", errno);
  }
  // The new file is in place; until the folder is synced, a crash may still bring the old one back.
  if (fsync(folder.fd()) != 0) {
    const std::string why = "its folder could not be synced to the disk: " + errnoText(errno);
    return FileProblem{path + " was written, but " + why, why};
  }
  return std::nullopt;
}

// A missing folder or file counts as success, also when it vanishes just before unlinkat, so
// removing twice is fine. The folder is opened without `make`, so a removal creates none.
std::optional<FileProblem> removeFile(const std::string& path) {
  const auto [folderPath, name] = split(path);
  auto opening = openFolderForWriting(folderPath, false);
  if (std::holds_alternative<NoFile>(opening)) return std::nullopt;
  if (auto* problem = std::get_if<FileProblem>(&opening))
    return FileProblem{path + " cannot be removed: " + problem->message};
  const auto& folder = std::get<WritableFolder>(opening);
  struct stat existing {};
  if (fstatat(folder.fd(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return std::nullopt;
    return FileProblem{path + " cannot be removed: " + errnoText(errno)};
  }
  if (S_ISLNK(existing.st_mode)) {
    return FileProblem{
        path + " is not removed: it is a symbolic link, which Kestrow did not make; it is left as it is"};
  }
  if (!S_ISREG(existing.st_mode)) {
    return FileProblem{path + " is not removed: it is " + kindOfFile(existing.st_mode) + ", not a regular file"};
  }
  if (unlinkat(folder.fd(), name.c_str(), 0) != 0 && errno != ENOENT) {
    return FileProblem{path + " cannot be removed: " + errnoText(errno)};
  }
  // The removal is an entry change in the folder, so it is the folder that must be synced for it
  // to survive a crash.
  if (fsync(folder.fd()) != 0) {
    return FileProblem{path +
                       " was removed, but its folder could not be synced to the disk: " + errnoText(errno)};
  }
  return std::nullopt;
}

int removeTemporaryFiles(const WritableFolder& folder, std::string_view name,
                         std::chrono::seconds olderThan) {
  // A second descriptor for the listing: closedir closes the one it is given.
  const int listFd = openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return 0;
  DIR* listing = fdopendir(listFd);
  if (listing == nullptr) {
    close(listFd);
    return 0;
  }
  const auto now = std::chrono::system_clock::now();
  int removed = 0;
  // Names are copied out and deleted only after the listing is closed, as readdir may reuse its
  // entry and need not cope predictably with a folder that changes while it is read.
  std::vector<std::string> leftovers;
  while (const dirent* entry = readdir(listing)) {
    if (isTemporaryFileOf(entry->d_name, name)) leftovers.emplace_back(entry->d_name);
  }
  closedir(listing);
  for (const auto& leftover : leftovers) {
    struct stat status {};
    if (fstatat(folder.fd(), leftover.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(status.st_mode) || status.st_uid != geteuid()) continue;
    // A younger file may belong to a write still in progress in another process, so it stays. With
    // an hour asked for, one changed ten minutes ago is kept.
    if (now - std::chrono::system_clock::from_time_t(status.st_mtim.tv_sec) < olderThan) continue;
    if (unlinkat(folder.fd(), leftover.c_str(), 0) == 0) ++removed;
  }
  return removed;
}

std::string ProcessLock::lockPathFor(const std::string& path) {
  const auto [folder, name] = split(path);
  return (folder == "/" ? "" : folder) + "/" + lockNameFor(name);
}

// Does not wait: it returns the lock, HeldElsewhere when another holder has it, or a problem. The
// lock lasts as long as the returned object's descriptor.
ProcessLock::Taking ProcessLock::take(const std::string& path) {
  const auto [folderPath, name] = split(path);
  const std::string lockPath = lockPathFor(path);
  auto opening = openFolderForWriting(folderPath, true);
  if (auto* problem = std::get_if<FileProblem>(&opening))
    return FileProblem{lockPath + " cannot be taken: " + problem->message};
  if (std::holds_alternative<NoFile>(opening))
    return FileProblem{lockPath + " cannot be taken: its folder is gone"};
  const auto& folder = std::get<WritableFolder>(opening);
  const std::string lockName = lockNameFor(name);
  int fd = openat(folder.fd(), lockName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
  // A folder Kestrow cannot write still lets it lock a lock file that is there.
  if (fd < 0 && (errno == EROFS || errno == EACCES)) {
    fd = openat(folder.fd(), lockName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  }
  if (fd < 0) {
    // ELOOP is how O_NOFOLLOW reports that the name itself is a link.
    if (errno == ELOOP)
      return FileProblem{lockPath + " is a symbolic link, which Kestrow did not make; it is left as it is"};
    return FileProblem{lockPath + " cannot be taken: " + errnoText(errno)};
  }
  // From here on the object owns the descriptor, so every early return closes it; the final return
  // moves it out, which keeps the lock held.
  ProcessLock lock(fd);
  struct stat status {};
  if (fstat(fd, &status) != 0) return FileProblem{lockPath + " cannot be taken: " + errnoText(errno)};
  if (!S_ISREG(status.st_mode))
    return FileProblem{lockPath + " is " + kindOfFile(status.st_mode) + ", not a lock file"};
  if (status.st_uid != geteuid()) {
    return FileProblem{lockPath + " belongs to another user (uid " + std::to_string(status.st_uid) +
                       "), so Kestrow does not use it"};
  }
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return FileProblem{lockPath + " cannot be taken: " + errnoText(errno)};
    // One byte fewer than the array is read, so the text always ends in a NUL for strtol.
    std::array<char, 32> text{};
    const ssize_t got = pread(fd, text.data(), text.size() - 1, 0);
    char* end = nullptr;
    const long pid = got > 0 ? std::strtol(text.data(), &end, 10) : 0;
    // "1234\n" gives 1234. An empty file, as when the holder has not yet written its number, or
    // other text gives HeldElsewhere without one.
    if (pid > 0 && end != nullptr && (*end == '\n' || *end == '\0')) return HeldElsewhere{pid};
    return HeldElsewhere{};
  }
  // Who holds it, for the message of the one that finds it taken; a lock file that cannot be
  // written (a read-only folder) still locks.
  const std::string pid = std::to_string(getpid()) + "\n";
  // Done only once the lock is held, so it cannot wipe the number of a process that holds it.
  if (ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const auto put = pwrite(fd, pid.data(), pid.size(), 0);
  }
  return lock;
}

ProcessLock::ProcessLock(ProcessLock&& other) noexcept : _fd(std::exchange(other._fd, -1)) {}

// A lock already held here is released before the other is taken over.
ProcessLock& ProcessLock::operator=(ProcessLock&& other) noexcept {
  if (this != &other) {
    if (_fd >= 0) close(_fd);
    _fd = std::exchange(other._fd, -1);
  }
  return *this;
}

ProcessLock::~ProcessLock() {
  // Closing the descriptor releases the flock, and the kernel does the same when the process dies.
  // The lock file stays: deleting it could let two processes hold locks on two different files of
  // the same name.
  if (_fd >= 0) close(_fd);
}

}  // namespace kestrow::platform
