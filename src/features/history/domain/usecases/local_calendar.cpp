#include "features/history/domain/usecases/local_calendar.h"

#include <QDateTime>

#include <algorithm>

namespace kestrow::local_calendar {
namespace {

// The Julian day number of 1970-01-01.
constexpr std::int64_t epochJulianDay = 2'440'588;
constexpr std::int64_t secondsPerDay = 86'400;

// Quotient rounded toward negative infinity, so that instants before the epoch (and before a
// midnight) fall on the day before. `divisor` is positive, so nothing here can overflow.
constexpr std::int64_t floorDiv(std::int64_t value, std::int64_t divisor) {
  const std::int64_t quotient = value / divisor;
  return (value % divisor < 0) ? quotient - 1 : quotient;
}

}  // namespace

std::int32_t utcOffsetAt(platform::DateTime instant, const QTimeZone& zone) {
  if (!zone.isValid()) return 0;
  const QDateTime moment =
      QDateTime::fromMSecsSinceEpoch(floorDiv(instant.microsecondsSinceEpoch, 1000), zone);
  return moment.isValid() ? moment.offsetFromUtc() : 0;
}

std::int64_t julianDayAt(platform::DateTime instant, std::int32_t offsetSeconds, std::int64_t dayStartSeconds) {
  // |seconds| stays below 2^44, the offset below 2^31 and the day's start (clamped) at most six
  // hours, so the sum cannot overflow.
  const std::int64_t shift = std::clamp<std::int64_t>(dayStartSeconds, 0, latestDayStartSeconds);
  const std::int64_t localSeconds =
      floorDiv(instant.microsecondsSinceEpoch, 1'000'000) + offsetSeconds - shift;
  return floorDiv(localSeconds, secondsPerDay) + epochJulianDay;
}

QDate dateAt(platform::DateTime instant, std::int32_t offsetSeconds) {
  return QDate::fromJulianDay(julianDayAt(instant, offsetSeconds));
}

QDate dayOf(const PhaseRecord& phase, std::int64_t dayStartSeconds) {
  return QDate::fromJulianDay(julianDayAt(phase.start, phase.startOffsetSeconds, dayStartSeconds));
}

QDate dateIn(platform::DateTime instant, const QTimeZone& zone, std::int64_t dayStartSeconds) {
  return QDate::fromJulianDay(julianDayAt(instant, utcOffsetAt(instant, zone), dayStartSeconds));
}

QDate weekStart(QDate day) { return day.isValid() ? day.addDays(1 - day.dayOfWeek()) : day; }

}  // namespace kestrow::local_calendar
