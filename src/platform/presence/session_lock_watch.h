#pragma once

#include <functional>
#include <memory>
#include <optional>

namespace kestrow::platform {

// Whether the person's screen is locked, as the desktop tells it when it changes (never asked
// for on a schedule).
class SessionLockWatch {
 public:
  virtual ~SessionLockWatch() = default;

  // Whether this desktop tells about its lock at all: nothing while that is still being found
  // out, then true or false for good.
  virtual std::optional<bool> available() const = 0;
  virtual bool locked() const = 0;

  // Called with the new state each time the screen locks or unlocks; for as long as the handle
  // is held.
  [[nodiscard]] virtual std::shared_ptr<void> onLockedChanged(std::function<void(bool locked)> listener) = 0;
  [[nodiscard]] virtual std::shared_ptr<void> onAvailabilityKnown(
      std::function<void(bool available)> listener) = 0;
};

}  // namespace kestrow::platform
