#pragma once

#include <malloc.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace kestrow::testing {

// This process's resident memory in KiB (VmRSS in /proc/self/status), or -1 when it cannot be read:
// a figure for a test to print, never one to assert on.
inline std::int64_t residentKiB() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "VmRSS:") {
      std::int64_t kib = -1;
      status >> kib;
      return kib;
    }
  }
  return -1;
}

// The same after the allocator has handed back to the system what it holds free: what is still in
// use, rather than what the allocator keeps for later.
inline std::int64_t residentKiBInUse() {
  malloc_trim(0);
  return residentKiB();
}

}  // namespace kestrow::testing
