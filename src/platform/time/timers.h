#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace kestrow::platform {

// A started timer. Cancelling stops it for good; destroying the handle cancels it too, so a timer
// never outlives whoever keeps it. Cancelling from inside its own callback is allowed.
class Timer {
 public:
  virtual ~Timer() = default;
  virtual void cancel() = 0;
  // True until a one-shot timer has fired or any timer has been cancelled.
  virtual bool isActive() const = 0;
  // How long until a one-shot timer fires, or a periodic one fires next; zero once inactive.
  virtual std::chrono::milliseconds remaining() const = 0;
};

// Makes timers that call back on the UI event loop.
class Timers {
 public:
  virtual ~Timers() = default;

  // Calls `callback` once, no earlier than `delay` from now.
  virtual std::unique_ptr<Timer> oneShot(std::chrono::milliseconds delay,
                                         std::function<void()> callback) = 0;

  // Calls `callback` every `period`, each call no earlier than its whole multiple of the period
  // from now, and without drifting: a late call does not push back the later ones.
  virtual std::unique_ptr<Timer> periodic(std::chrono::milliseconds period,
                                          std::function<void()> callback) = 0;
};

// Timers on Qt's event loop; precise timers, since a countdown must never be told a second has
// passed before it has.
class QtTimers final : public Timers {
 public:
  std::unique_ptr<Timer> oneShot(std::chrono::milliseconds delay,
                                 std::function<void()> callback) override;
  std::unique_ptr<Timer> periodic(std::chrono::milliseconds period,
                                  std::function<void()> callback) override;
};

}  // namespace kestrow::platform
