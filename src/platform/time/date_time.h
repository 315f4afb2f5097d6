#pragma once

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace kestrow::platform {

// A date-time outside the representable range, or arithmetic that would leave it.
class DateTimeRangeError final : public std::range_error {
 public:
  using std::range_error::range_error;
};

// An instant on the wall clock with microsecond resolution, local or UTC.
//
// Equal when both the instant and the local/UTC flag agree. Instants are kept within 100,000,000
// days either side of the epoch, so that differences of any two still have a meaning; leaving that
// range throws DateTimeRangeError rather than wrapping.
struct DateTime {
  static constexpr std::int64_t maxMicroseconds = 8'640'000'000'000'000'000;

  std::int64_t microsecondsSinceEpoch = 0;
  bool isUtc = false;

  // Throws DateTimeRangeError when `microseconds` is beyond the range.
  static DateTime fromMicrosecondsSinceEpoch(std::int64_t microseconds, bool isUtc = false);

  // This instant moved by `delta` (either sign), same flag. Throws DateTimeRangeError when the
  // result is beyond the range.
  DateTime add(std::chrono::microseconds delta) const;

  // Local ISO 8601 text with microseconds, for messages and test output.
  std::string toString() const;

  bool operator==(const DateTime&) const = default;
};

}  // namespace kestrow::platform
