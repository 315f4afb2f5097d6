#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/state/subscription.h"

namespace kestrow::platform {

// Tells every listener of each thing that happened, once, in the order they subscribed. Unlike a
// state stream it holds nothing: what was told before a listener subscribed is not told again,
// and two equal things in a row are both told.
template <typename Item>
class Announcer final {
 public:
  using Listener = std::function<void(const Item&)>;

  Announcer() : _listeners(std::make_shared<Listeners>()) {}
  Announcer(const Announcer&) = delete;
  Announcer& operator=(const Announcer&) = delete;

  Subscription subscribe(Listener listener) {
    const auto id = _listeners->nextId++;
    _listeners->byId.emplace(id, std::move(listener));
    return Subscription([weak = std::weak_ptr<Listeners>(_listeners), id] {
      if (auto listeners = weak.lock()) listeners->byId.erase(id);
    });
  }

  void announce(const Item& item) const {
    // A listener may subscribe or unsubscribe others while being told; walk a snapshot of the ids
    // and skip any that have gone since.
    std::vector<std::uint64_t> ids;
    ids.reserve(_listeners->byId.size());
    for (const auto& entry : _listeners->byId) ids.push_back(entry.first);
    const auto keepAlive = _listeners;
    for (const auto id : ids) {
      const auto found = keepAlive->byId.find(id);
      if (found == keepAlive->byId.end()) continue;
      const Listener listener = found->second;
      listener(item);
    }
  }

 private:
  struct Listeners {
    std::map<std::uint64_t, Listener> byId;
    std::uint64_t nextId = 0;
  };
  std::shared_ptr<Listeners> _listeners;
};

}  // namespace kestrow::platform
