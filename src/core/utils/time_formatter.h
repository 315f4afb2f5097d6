#pragma once

#include <cstdint>
#include <string>

#include "platform/time/date_time.h"

namespace kestrow {

// The remaining time as the ring shows it: "mm:ss" below ten minutes, whole minutes rounded up from
// ten minutes on ("10" for 600 s, "11" for 601 s). Negative seconds show as "00:00".
std::string formatSecondsDynamic(std::int64_t seconds);

// Minutes and seconds at every length ("12:34", "180:00"), as the command line and a paused
// session's title give them. Negative seconds show as "00:00".
std::string formatMinutesSeconds(std::int64_t seconds);

// `instant` as ISO 8601 to the second on the clock `offsetSeconds` ahead of UTC, with that offset
// always written out: "2026-12-14T09:00:00+01:00", and "+00:00" rather than "Z", so that a reader
// needs only one form. A fraction of a second is dropped toward the past, before the epoch too
// (one microsecond before it is 23:59:59).
//
// Defined for every instant a DateTime holds and every offset a phase record may carry. Years
// before 1 count as QDate counts them, with no year 0 (1 BC is "-0001"), and years after 9999 take
// the digits they need. The offset is written in hours and minutes: an offset with seconds (the
// local mean time some zones kept long ago) shows them on the clock but not in its label.
std::string formatIsoWithOffset(const platform::DateTime& instant, std::int32_t offsetSeconds);

}  // namespace kestrow
