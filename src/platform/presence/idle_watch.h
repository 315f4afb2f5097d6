#pragma once

#include <chrono>
#include <functional>

namespace kestrow::platform {

// Tells when the person has left the desk (no input for a while) and when they are back (input
// again), from the desktop's own idle signals: nothing is polled, so it costs no wakeup while
// nothing happens.
class IdleWatch {
 public:
  // `idleFor` is how long there had been no input when `away` was called (at least the threshold),
  // so the caller can tell when the person left.
  using Away = std::function<void(std::chrono::milliseconds idleFor)>;
  using Back = std::function<void()>;

  virtual ~IdleWatch() = default;

  // Whether this desktop gives the signals at all. When it does not, `watch` does nothing and no
  // callback is ever called.
  [[nodiscard]] virtual bool available() const = 0;

  // From now on calls `away` once there has been no input for `threshold` (at once when that is so
  // already), then `back` at the next input, then `away` again, and so on: they alternate, `away`
  // first. A second call replaces the first (its callbacks are never called again) and starts
  // from "not away". `threshold` must be positive; one that is not watches nothing. The callbacks
  // run on the event loop and may call `watch` or `stop`, but must not destroy the watch.
  virtual void watch(std::chrono::milliseconds threshold, Away away, Back back) = 0;

  // Ends the watch; no callback is called after it.
  virtual void stop() = 0;
};

}  // namespace kestrow::platform
