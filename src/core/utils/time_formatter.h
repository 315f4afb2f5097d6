#pragma once

#include <cstdint>
#include <string>

namespace kestrow {

// The remaining time as the ring shows it: "mm:ss" below ten minutes, whole minutes rounded up from
// ten minutes on ("10" for 600 s, "11" for 601 s). Negative seconds show as "00:00".
std::string formatSecondsDynamic(std::int64_t seconds);

// Minutes and seconds at every length ("12:34", "180:00"), as the command line and a paused
// session's title give them. Negative seconds show as "00:00".
std::string formatMinutesSeconds(std::int64_t seconds);

}  // namespace kestrow
