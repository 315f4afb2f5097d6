/*
 * Plays a machine's sleep for tests by passing each call straight to the listeners, true for going
 * to sleep and false for waking.
 */
#pragma once

#include "platform/presence/sleep_watch.h"
#include "platform/support/listeners.h"

namespace kestrow::testing {

// A machine that sleeps and wakes when the test says so.
class FakeSleepWatch final : public platform::SleepWatch {
 public:
  std::optional<bool> available() const override { return _available; }
  [[nodiscard]] std::shared_ptr<void> onSleeping(std::function<void(bool)> listener) override {
    return _sleeping.add(std::move(listener));
  }
  [[nodiscard]] std::shared_ptr<void> onAvailabilityKnown(std::function<void(bool)> listener) override {
    return _availability.add(std::move(listener));
  }

  void setAvailable(bool available) {
    _available = available;
    _availability.notify(available);
  }
  // No sleeping state is kept, so two calls in a row notify twice and a wake needs no sleep before
  // it.
  void goToSleep() { _sleeping.notify(true); }
  void wake() { _sleeping.notify(false); }

 private:
  // Empty, meaning not known, until `setAvailable` is first called.
  std::optional<bool> _available;
  platform::Listeners<bool> _sleeping;
  platform::Listeners<bool> _availability;
};

}  // namespace kestrow::testing
