/*
 * Reads a whole file into memory under a size limit and turns each failure into a sentence that
 * begins with the path. The path is examined first with stat or lstat, then opened, then examined
 * again through the descriptor, because the name may lead to a different file by then; both checks
 * go through the same lambda. Only a file missing at the first check gives NoFile: one that
 * vanishes before the open is a FileProblem.
 */
#include "platform/support/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace kestrow::platform {
namespace {

std::string errnoText(int error) { return std::strerror(error); }

}  // namespace

// A regular file or a symbolic link would also get the last answer, so readSmallFile rules both
// out before asking.
std::string kindOfFile(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe (FIFO)";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

SmallFileRead readSmallFile(const std::string& path, std::int64_t maximumBytes, std::string_view purpose,
                            FinalLink link) {
  const auto problem = [&path](const std::string& what) { return FileProblem{path + what}; };
  const bool follow = link == FinalLink::follow;
  static constexpr const char* aLink =
      " is a symbolic link, which Kestrow does not follow; it is left as it is";
  struct stat status {};
  if ((follow ? stat(path.c_str(), &status) : lstat(path.c_str(), &status)) != 0) {
    const int error = errno;
    if (error == ENOENT) return NoFile{};
    if (error == ENOTDIR) return problem(" cannot be read: a part of its folder path is a file, not a folder");
    if (error == ELOOP) return problem(" cannot be read: its symbolic links go round in a loop");
    return problem(" cannot be read: " + errnoText(error));
  }
  // stat reports what a link leads to, so this can be true only after lstat, with
  // FinalLink::refuse.
  if (S_ISLNK(status.st_mode)) return problem(aLink);
  const auto refuse = [&](const struct stat& found) -> std::optional<FileProblem> {
    if (!S_ISREG(found.st_mode)) return problem(" is " + kindOfFile(found.st_mode) + ", not a regular file");
    if (found.st_size > maximumBytes) {
      return problem(" is too large to be " + std::string(purpose) + ": " + std::to_string(found.st_size) +
                     " bytes, more than " + std::to_string(maximumBytes));
    }
    return std::nullopt;
  };
  if (auto refused = refuse(status)) return *refused;

  // O_NONBLOCK keeps the open from waiting for a writer if a named pipe has taken the file's place
  // since the check.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (follow ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    return problem(!follow && errno == ELOOP ? std::string(aLink) : " cannot be read: " + errnoText(errno));
  }
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  if (fstat(fd, &status) != 0) return problem(" cannot be read: " + errnoText(errno));
  if (auto refused = refuse(status)) return *refused;

  std::string contents;
  // The spare byte leaves room for the read that finds the end: a 10-byte file gets 11, and the
  // second read returns 0 without growing the buffer.
  contents.resize(static_cast<std::size_t>(status.st_size) + 1);
  std::size_t filled = 0;
  const auto limit = static_cast<std::size_t>(maximumBytes);
  for (;;) {
    if (filled == contents.size()) {
      // It grew while being read.
      if (contents.size() > limit) {
        return problem(" is too large to be " + std::string(purpose) + ": more than " +
                       std::to_string(maximumBytes) + " bytes");
      }
      // Growth stops one byte past the limit, enough to prove an excess: with a limit of 100, a
      // 30-byte file that keeps growing gets 31, 62, then 101 bytes, and is refused once those are
      // full.
      contents.resize(std::min(contents.size() * 2, limit + 1));
    }
    const ssize_t got = read(fd, contents.data() + filled, contents.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return problem(" cannot be read: " + errnoText(errno));
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  contents.resize(filled);
  return contents;
}

}  // namespace kestrow::platform
