#pragma once

#include <cstdint>

#include "platform/time/date_time.h"

namespace kestrow {

// The wall-clock arithmetic of a countdown. Takes the current time from its caller.
class ManageTimerUseCase {
 public:
  // `startTime` plus `seconds` seconds, as a local date-time. Throws IntegerOverflowError when the
  // seconds have no microsecond count, DateTimeRangeError when the end leaves the date range.
  platform::DateTime buildTargetEndTime(std::int64_t seconds, const platform::DateTime& startTime) const;

  // Whole seconds from `now` to `endTime`, truncated toward zero; 0 when the end has passed.
  std::int64_t calculateRemainingSeconds(const platform::DateTime& now,
                                         const platform::DateTime& endTime) const;
};

}  // namespace kestrow
