#include "core/utils/time_formatter.h"

#include <cstdio>

namespace kestrow {

std::string formatMinutesSeconds(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(seconds / 60),
                static_cast<long long>(seconds % 60));
  return text;
}

std::string formatSecondsDynamic(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  const std::int64_t minutes = seconds / 60;
  if (minutes >= 10) {
    // Rounded up without adding first, so the largest values cannot overflow.
    return std::to_string(minutes + (seconds % 60 != 0 ? 1 : 0));
  }
  char text[8];
  std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(minutes),
                static_cast<long long>(seconds % 60));
  return text;
}

}  // namespace kestrow
