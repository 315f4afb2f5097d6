#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace kestrow::platform {

struct NoFile {};
// What is wrong with a file, in a sentence that names it.
struct FileProblem {
  std::string message;
};
using SmallFileRead = std::variant<std::string, NoFile, FileProblem>;

// Reads a small file of the user's (preferences, a desktop's configuration) whole, without ever
// blocking: what is not a regular file (a named pipe, a socket, a device, a folder) and what is
// larger than `maximumBytes` are refused, by what the path names before it is opened (without
// blocking) and again by what was opened. `purpose` completes "too large to be ..." in the message.
SmallFileRead readSmallFile(const std::string& path, std::int64_t maximumBytes, std::string_view purpose);

}  // namespace kestrow::platform
