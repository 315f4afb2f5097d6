#include "platform/support/activation_token.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kestrow::platform {
namespace {

constexpr char variable[] = "XDG_ACTIVATION_TOKEN=";

// "XDG_ACTIVATION_TOKEN=<token>", handed to putenv, which keeps the pointer instead of a copy:
// the environment holds this buffer and nothing else, however many tokens come. It lives as long
// as the program and ends in a NUL that is never written over, so a reader that catches it
// mid-change still stops inside it.
char entry[sizeof variable + maxActivationTokenBytes] = {};

}  // namespace

bool keepActivationToken(std::string_view token) {
  if (token.empty() || token.size() > maxActivationTokenBytes) return false;
  if (std::any_of(token.begin(), token.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) {
    return false;
  }
  std::memcpy(entry, variable, sizeof variable - 1);
  std::memcpy(entry + sizeof variable - 1, token.data(), token.size());
  entry[sizeof variable - 1 + token.size()] = '\0';
  // Again each time: Qt takes the variable out of the environment once it has used it.
  return putenv(entry) == 0;
}

}  // namespace kestrow::platform
