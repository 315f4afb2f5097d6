/*
 * Maps each registered type to a factory and hands out what that factory makes, type-erased as
 * `shared_ptr<void>`. Resolving returns the stored instance if there is one; otherwise it marks
 * the entry as being built, runs the factory and clears the mark whether that succeeds or throws.
 * Only a lazy singleton is stored afterwards.
 */
#include "platform/locator/service_locator.h"

namespace kestrow::platform {

ServiceLocator& ServiceLocator::instance() {
  static ServiceLocator registry;
  return registry;
}

void ServiceLocator::add(std::type_index type, Lifetime lifetime, ErasedFactory factory) {
  if (_entries.contains(type)) {
    throw ServiceLocatorError(typeName(type) + " is already registered");
  }
  _entries.emplace(type, Entry{lifetime, std::move(factory), nullptr, false});
}

std::shared_ptr<void> ServiceLocator::resolve(std::type_index type) {
  const auto found = _entries.find(type);
  if (found == _entries.end()) {
    throw ServiceLocatorError(typeName(type) + " is not registered");
  }
  if (found->second.instance) return found->second.instance;
  // Longer cycles end here too: if A's factory gets B and B's factory gets A, A's mark is still
  // set.
  if (found->second.building) {
    throw ServiceLocatorError(typeName(type) + " depends on itself: its factory asked for it while building it");
  }

  // The factory may register or resolve other types, which can move entries around: work on a copy
  // and look the entry up again afterwards.
  const auto factory = found->second.factory;
  const auto lifetime = found->second.lifetime;
  found->second.building = true;
  std::shared_ptr<void> made;
  try {
    made = factory();
  } catch (...) {
    _entries.at(type).building = false;
    throw;
  }
  auto& entry = _entries.at(type);
  entry.building = false;
  if (!made) throw ServiceLocatorError("The factory of " + typeName(type) + " made nothing");
  if (lifetime == Lifetime::lazySingleton) entry.instance = made;
  return made;
}

}  // namespace kestrow::platform
