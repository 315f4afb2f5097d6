#pragma once

#include <functional>
#include <utility>

namespace kestrow::platform {

// Keeps a listener attached to a state machine for as long as it lives. Destroying or cancelling it
// detaches the listener; it may safely outlive the state machine.
class [[nodiscard]] Subscription final {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> detach) : _detach(std::move(detach)) {}
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  Subscription(Subscription&& other) noexcept : _detach(std::exchange(other._detach, {})) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      cancel();
      _detach = std::exchange(other._detach, {});
    }
    return *this;
  }
  ~Subscription() { cancel(); }

  void cancel() {
    if (auto detach = std::exchange(_detach, {})) detach();
  }
  bool active() const { return static_cast<bool>(_detach); }

 private:
  std::function<void()> _detach;
};

}  // namespace kestrow::platform
