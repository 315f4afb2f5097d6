#pragma once

#include <functional>
#include <memory>
#include <optional>

namespace kestrow::platform {

// The machine going to sleep and waking, as the system says it just before and just after.
// A sleep it does not announce (after hibernation the wake-up can be missed) goes unseen here:
// the wall clock is what shows that time went by.
class SleepWatch {
 public:
  virtual ~SleepWatch() = default;

  // Whether the system announces its sleep at all: nothing while that is still being found out.
  virtual std::optional<bool> available() const = 0;

  // Called with true as the machine is about to sleep and false once it has woken; for as long
  // as the handle is held.
  [[nodiscard]] virtual std::shared_ptr<void> onSleeping(std::function<void(bool goingToSleep)> listener) = 0;
  [[nodiscard]] virtual std::shared_ptr<void> onAvailabilityKnown(
      std::function<void(bool available)> listener) = 0;
};

}  // namespace kestrow::platform
