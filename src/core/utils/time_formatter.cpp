#include "core/utils/time_formatter.h"

#include <cstdio>

namespace kestrow {
namespace {

// Quotient rounded toward negative infinity; `divisor` is positive.
constexpr std::int64_t floorDiv(std::int64_t value, std::int64_t divisor) {
  const std::int64_t quotient = value / divisor;
  return value % divisor < 0 ? quotient - 1 : quotient;
}

struct CivilDate {
  std::int64_t year;  // astronomical: 0 is 1 BC
  int month;
  int day;
};

// The proleptic Gregorian date `days` after 1970-01-01 (Howard Hinnant's civil_from_days). Counting
// from 1 March of year 0 puts each leap day at the end of its year, and 400 years always hold
// 146,097 days; plain integer arithmetic, exact over the whole range of a DateTime.
constexpr CivilDate civilFromDays(std::int64_t days) {
  days += 719'468;
  const std::int64_t era = floorDiv(days, 146'097);
  const std::int64_t dayOfEra = days - era * 146'097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1'460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  const int month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  return {era * 400 + yearOfEra + (month <= 2 ? 1 : 0), month, day};
}

}  // namespace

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

std::string formatIsoWithOffset(const platform::DateTime& instant, std::int32_t offsetSeconds) {
  // |seconds| stays below 2^44, so adding any 32-bit offset cannot overflow.
  const std::int64_t local = floorDiv(instant.microsecondsSinceEpoch, 1'000'000) + offsetSeconds;
  const std::int64_t days = floorDiv(local, 86'400);
  const std::int64_t secondOfDay = local - days * 86'400;
  const CivilDate date = civilFromDays(days);
  // QDate's years, which the history's days are counted in: 1 BC is -1.
  const std::int64_t year = date.year > 0 ? date.year : date.year - 1;
  // Widened before taking the size, which the most negative 32-bit value would not survive.
  const std::int64_t offsetMinutes = (offsetSeconds < 0 ? -std::int64_t{offsetSeconds} : offsetSeconds) / 60;
  // An offset of under a minute is written as none: "-00:00" would claim the offset is unknown.
  const char offsetSign = offsetSeconds < 0 && offsetMinutes > 0 ? '-' : '+';
  char text[64];
  std::snprintf(text, sizeof text, "%s%04lld-%02d-%02dT%02lld:%02lld:%02lld%c%02lld:%02lld",
                year < 0 ? "-" : "", static_cast<long long>(year < 0 ? -year : year), date.month, date.day,
                static_cast<long long>(secondOfDay / 3600), static_cast<long long>(secondOfDay / 60 % 60),
                static_cast<long long>(secondOfDay % 60), offsetSign,
                static_cast<long long>(offsetMinutes / 60), static_cast<long long>(offsetMinutes % 60));
  return text;
}

}  // namespace kestrow
