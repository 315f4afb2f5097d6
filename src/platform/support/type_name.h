#pragma once

#include <string>
#include <typeindex>
#include <typeinfo>

namespace kestrow::platform {

// The readable C++ name behind a mangled type name ("kestrow::TimerBloc"), for error messages.
std::string demangle(const char* mangledName);

inline std::string typeName(const std::type_info& type) { return demangle(type.name()); }
inline std::string typeName(std::type_index type) { return demangle(type.name()); }

template <typename T>
std::string typeName() {
  return demangle(typeid(T).name());
}

}  // namespace kestrow::platform
