/*
 * Demangles through the C++ ABI library and returns the name unchanged when that fails.
 */
#include "platform/support/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace kestrow::platform {

std::string demangle(const char* mangledName) {
  int status = 0;
  // The demangler allocates its result with malloc, so free releases it.
  std::unique_ptr<char, decltype(&std::free)> readable(
      abi::__cxa_demangle(mangledName, nullptr, nullptr, &status), &std::free);
  return status == 0 && readable ? std::string(readable.get()) : std::string(mangledName);
}

}  // namespace kestrow::platform
