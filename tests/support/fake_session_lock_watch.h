/*
 * Plays a screen lock for tests by storing the lock state and availability it is given before
 * notifying, so a listener that reads them back finds the new value.
 */
#pragma once

#include "platform/presence/session_lock_watch.h"
#include "platform/support/listeners.h"

namespace kestrow::testing {

// A screen lock the test turns on and off: each change is told to the listeners at once.
class FakeSessionLockWatch final : public platform::SessionLockWatch {
 public:
  std::optional<bool> available() const override { return _available; }
  bool locked() const override { return _locked; }
  [[nodiscard]] std::shared_ptr<void> onLockedChanged(std::function<void(bool)> listener) override {
    return _lockedListeners.add(std::move(listener));
  }
  [[nodiscard]] std::shared_ptr<void> onAvailabilityKnown(std::function<void(bool)> listener) override {
    return _availability.add(std::move(listener));
  }

  void setAvailable(bool available) {
    _available = available;
    _availability.notify(available);
  }
  void setLocked(bool locked) {
    // Setting the same state twice notifies once; `setAvailable` has no such check and notifies on
    // every call.
    if (locked == _locked) return;
    _locked = locked;
    _lockedListeners.notify(locked);
  }

 private:
  // Empty until the first `setAvailable`: not known yet, rather than false.
  std::optional<bool> _available;
  bool _locked = false;
  platform::Listeners<bool> _lockedListeners;
  platform::Listeners<bool> _availability;
};

}  // namespace kestrow::testing
