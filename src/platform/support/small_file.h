#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace kestrow::platform {

struct NoFile {};
// What is wrong with a file, in a sentence that names it.
struct FileProblem {
  std::string message;
  // The reason alone, for a caller that names the file itself (empty where the message is all).
  std::string why = {};
};
using SmallFileRead = std::variant<std::string, NoFile, FileProblem>;

// Whether a symbolic link in the file's own place is read through or refused.
enum class FinalLink { follow, refuse };

// Reads a small file of the user's (preferences, a desktop's configuration) whole, without ever
// blocking: what is not a regular file (a named pipe, a socket, a device, a folder) and what is
// larger than `maximumBytes` are refused, by what the path names before it is opened (without
// blocking) and again by what was opened. `purpose` completes "too large to be ..." in the message.
// With FinalLink::refuse, a symbolic link at `path` is a problem, and is never opened.
// What a file that is not a regular file is, in words ("a folder", "a socket", ...).
std::string kindOfFile(mode_t mode);

SmallFileRead readSmallFile(const std::string& path, std::int64_t maximumBytes, std::string_view purpose,
                            FinalLink link = FinalLink::follow);

}  // namespace kestrow::platform
