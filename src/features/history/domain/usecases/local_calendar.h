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

// The date a clock `offsetSeconds` ahead of UTC shows at `instant`, as a Julian day number.
// Defined for every instant and offset a record can hold.
std::int64_t julianDayAt(platform::DateTime instant, std::int32_t offsetSeconds);

// The same as a date.
QDate dateAt(platform::DateTime instant, std::int32_t offsetSeconds);

// The day `phase` belongs to: the date at its start on its own clock.
QDate dayOf(const PhaseRecord& phase);

// The local date in `zone` at `instant`: "today" for the clock's now.
QDate dateIn(platform::DateTime instant, const QTimeZone& zone);

// The Monday of the week holding `day`: weeks run Monday to Sunday.
QDate weekStart(QDate day);

}  // namespace kestrow::local_calendar
