#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "platform/support/type_name.h"

namespace kestrow::platform {

// Thrown for a registry misuse: a type registered twice, an unregistered type resolved, a factory
// that needs its own type while building it, or a factory that made nothing.
class ServiceLocatorError final : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// A type-keyed registry of shared instances.
//
// A lazy singleton is made by its factory on the first `get` and shared ever after; a factory
// registration makes a new instance on every `get`. A factory that throws leaves nothing behind,
// so the next `get` tries again.
class ServiceLocator final {
 public:
  template <typename T>
  using Factory = std::function<std::shared_ptr<T>()>;

  ServiceLocator() = default;
  ServiceLocator(const ServiceLocator&) = delete;
  ServiceLocator& operator=(const ServiceLocator&) = delete;

  // The process-wide registry, made on first use.
  static ServiceLocator& instance();

  template <typename T>
  void registerLazySingleton(Factory<T> factory) {
    add(typeid(T), Lifetime::lazySingleton, erase(std::move(factory)));
  }

  template <typename T>
  void registerFactory(Factory<T> factory) {
    add(typeid(T), Lifetime::factory, erase(std::move(factory)));
  }

  template <typename T>
  bool isRegistered() const {
    return _entries.contains(typeid(T));
  }

  template <typename T>
  std::shared_ptr<T> get() {
    return std::static_pointer_cast<T>(resolve(typeid(T)));
  }

 private:
  enum class Lifetime { lazySingleton, factory };
  using ErasedFactory = std::function<std::shared_ptr<void>()>;

  struct Entry {
    Lifetime lifetime;
    ErasedFactory factory;
    std::shared_ptr<void> instance;  // the lazy singleton, once made
    bool building = false;
  };

  template <typename T>
  static ErasedFactory erase(Factory<T> factory) {
    if (!factory) throw ServiceLocatorError("No factory given for " + typeName<T>());
    return [factory = std::move(factory)]() -> std::shared_ptr<void> { return factory(); };
  }

  void add(std::type_index type, Lifetime lifetime, ErasedFactory factory);
  std::shared_ptr<void> resolve(std::type_index type);

  std::unordered_map<std::type_index, Entry> _entries;
};

}  // namespace kestrow::platform
