#pragma once

#include <chrono>

#include "platform/time/date_time.h"

namespace kestrow::platform {

// The local wall clock, and beside it a clock nobody sets. Read only where a countdown needs
// "now"; everything else takes the time as an argument.
class Clock {
 public:
  virtual ~Clock() = default;
  // The wall clock: what is stored, shown and compared with the calendar.
  virtual DateTime now() const = 0;
  // Time that only moves forward, at the pace of real time, also while the machine sleeps: what
  // a live countdown counts, so that setting the wall clock neither shortens nor lengthens it.
  // Its zero means nothing; only the difference of two readings does.
  virtual std::chrono::microseconds monotonic() const = 0;
};

// The system's clocks. The wall clock follows every change the user or the network makes to it;
// the monotonic one is the time since boot, sleep included (CLOCK_BOOTTIME).
class SystemClock final : public Clock {
 public:
  DateTime now() const override;
  std::chrono::microseconds monotonic() const override;
};

}  // namespace kestrow::platform
