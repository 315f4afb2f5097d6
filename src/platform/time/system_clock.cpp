/*
 * Reads the system's wall clock in whole microseconds and marks the result as local, not UTC.
 */
#include <chrono>

#include "platform/time/clock.h"

namespace kestrow::platform {

DateTime SystemClock::now() const {
  const auto sinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return DateTime{sinceEpoch.count(), false};
}

}  // namespace kestrow::platform
