#pragma once

#include <QDate>
#include <QTimeZone>

#include <cstdint>

#include "features/history/domain/entities/phase_record.h"
#include "platform/time/date_time.h"

// The local calendar the history counts in. A day runs from midnight to midnight on the local
// clock, so it lasts 23 or 25 hours when daylight saving time begins or ends; working from the
// offset each phase keeps makes those days need no special case.
namespace kestrow::local_calendar {

// The offset from UTC, in seconds, that `zone` has at `instant` (3600 for +01:00): what the
// recorder keeps with each start and end. 0 when the zone is not valid or cannot place the instant.
std::int32_t utcOffsetAt(platform::DateTime instant, const QTimeZone& zone);

// The latest a person's day may start after midnight, in seconds: six hours.
inline constexpr std::int64_t latestDayStartSeconds = 6 * 3600;

// The date a clock `offsetSeconds` ahead of UTC shows at `instant`, as a Julian day number; with
// `dayStartSeconds` (0 to six hours; anything outside is taken as the nearest end), the date the
// clock showed that much earlier, so that a day runs from that time of day to the same time the
// next day (23 or 25 hours when the clock changes in between). Defined for every instant and offset
// a record can hold.
std::int64_t julianDayAt(platform::DateTime instant, std::int32_t offsetSeconds,
                         std::int64_t dayStartSeconds = 0);

// The same as a date.
QDate dateAt(platform::DateTime instant, std::int32_t offsetSeconds);

// The day `phase` belongs to: the date at its start on its own clock.
// With `dayStartSeconds` as julianDayAt takes it: a phase started before the day's start belongs to
// the day before.
QDate dayOf(const PhaseRecord& phase, std::int64_t dayStartSeconds = 0);

// The local date in `zone` at `instant`: "today" for the clock's now, counted from
// `dayStartSeconds` after midnight as dayOf counts it.
QDate dateIn(platform::DateTime instant, const QTimeZone& zone, std::int64_t dayStartSeconds = 0);

// The Monday of the week holding `day`: weeks run Monday to Sunday.
QDate weekStart(QDate day);

}  // namespace kestrow::local_calendar
