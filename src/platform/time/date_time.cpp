/*
 * Range-checked construction and arithmetic on microsecond counts, plus text output through
 * QDateTime. Both functions that make an instant here apply the same inclusive limits.
 */
#include "platform/time/date_time.h"

#include <QDateTime>
#include <QTimeZone>

#include <cstdio>

namespace kestrow::platform {
namespace {

bool inRange(std::int64_t microseconds) {
  return microseconds >= -DateTime::maxMicroseconds && microseconds <= DateTime::maxMicroseconds;
}

}  // namespace

DateTime DateTime::fromMicrosecondsSinceEpoch(std::int64_t microseconds, bool isUtc) {
  if (!inRange(microseconds)) {
    throw DateTimeRangeError("The time " + std::to_string(microseconds) +
                             " microseconds since the epoch is out of range.");
  }
  return DateTime{microseconds, isUtc};
}

DateTime DateTime::add(std::chrono::microseconds delta) const {
  std::int64_t sum = 0;
  // Overflow is tested as well as range, because a wrapped sum could land back inside the range
  // and pass inRange.
  if (__builtin_add_overflow(microsecondsSinceEpoch, delta.count(), &sum) || !inRange(sum)) {
    throw DateTimeRangeError("Adding " + std::to_string(delta.count()) + " microseconds to " +
                             std::to_string(microsecondsSinceEpoch) +
                             " microseconds since the epoch leaves the range of a date-time.");
  }
  return DateTime{sum, isUtc};
}

std::string DateTime::toString() const {
  // Floor division, so that instants before the epoch keep a non-negative fraction.
  std::int64_t seconds = microsecondsSinceEpoch / 1'000'000;
  std::int64_t fraction = microsecondsSinceEpoch % 1'000'000;
  // Integer division truncates toward zero: -1 microsecond gives second 0 and fraction -1, which
  // become second -1 and fraction 999999, so UTC text ends in 23:59:59.999999Z.
  if (fraction < 0) {
    fraction += 1'000'000;
    seconds -= 1;
  }
  const QDateTime moment = isUtc ? QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc())
                                 : QDateTime::fromSecsSinceEpoch(seconds);
  // A dot, six digits and the terminating null fill the eight bytes exactly, as the fraction is
  // now between 0 and 999999.
  char micro[8];
  std::snprintf(micro, sizeof micro, ".%06lld", static_cast<long long>(fraction));
  // An instant QDateTime cannot represent is shown as its plain count of seconds followed by "s".
  std::string text = moment.isValid() ? moment.toString("yyyy-MM-dd HH:mm:ss").toStdString()
                                      : std::to_string(seconds) + "s";
  return text + micro + (isUtc ? "Z" : "");
}

}  // namespace kestrow::platform
