#pragma once

#include "platform/time/date_time.h"

namespace kestrow::platform {

// The local wall clock. Read only where a countdown needs "now"; everything else takes the time
// as an argument.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime now() const = 0;
};

// The system's wall clock: follows every change the user or the network makes to it.
class SystemClock final : public Clock {
 public:
  DateTime now() const override;
};

}  // namespace kestrow::platform
