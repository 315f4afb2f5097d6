#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace kestrow::platform {

// Callbacks that stay registered for as long as the handle `add` returns is held, so that an
// object that goes away stops being called without having to unregister.
template <typename... Args>
class Listeners {
 public:
  [[nodiscard]] std::shared_ptr<void> add(std::function<void(Args...)> listener) {
    auto held = std::make_shared<std::function<void(Args...)>>(std::move(listener));
    _listeners.push_back(held);
    return held;
  }

  void notify(Args... args) {
    // A copy: a listener may drop its own handle or add another while it runs.
    const auto current = _listeners;
    for (const auto& weak : current) {
      if (const auto listener = weak.lock()) (*listener)(args...);
    }
    std::erase_if(_listeners, [](const auto& weak) { return weak.expired(); });
  }

 private:
  std::vector<std::weak_ptr<std::function<void(Args...)>>> _listeners;
};

}  // namespace kestrow::platform
