#include <time.h>

#include <chrono>

#include "platform/time/clock.h"

namespace kestrow::platform {

DateTime SystemClock::now() const {
  const auto sinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return DateTime{sinceEpoch.count(), false};
}

std::chrono::microseconds SystemClock::monotonic() const {
#ifdef CLOCK_BOOTTIME
  // The boot clock keeps counting through a suspend, as the wall clock does, so a phase that ran
  // out while the machine slept is over when it wakes; steady_clock (CLOCK_MONOTONIC) stands still
  // meanwhile.
  timespec reading{};
  if (clock_gettime(CLOCK_BOOTTIME, &reading) == 0) {
    return std::chrono::seconds(reading.tv_sec) +
           std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::nanoseconds(reading.tv_nsec));
  }
#endif
  return std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace kestrow::platform
