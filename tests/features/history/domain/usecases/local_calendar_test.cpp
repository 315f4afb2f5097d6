#include "features/history/domain/usecases/local_calendar.h"

#include <gtest/gtest.h>

#include <limits>

#include "features/history/seeded_history.h"

namespace kestrow {
namespace {

using local_calendar::dateAt;
using local_calendar::dateIn;
using local_calendar::julianDayAt;
using local_calendar::utcOffsetAt;

platform::DateTime utc(const char* iso) {
  return platform::DateTime{
      QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch() * 1000, false};
}

// Around both changes of 2026 in Berlin, the date and offset the recorder keeps for an instant,
// and the local date read back from them.
TEST(LocalCalendar, GivesTheLocalDateAndOffsetAcrossDaylightSavingChanges) {
  ASSERT_TRUE(testing::inBerlin);
  ASSERT_EQ(QTimeZone::systemTimeZoneId(), "Europe/Berlin");
  const QTimeZone zone = QTimeZone::systemTimeZone();
  struct Case {
    const char* instant;  // UTC
    std::int32_t offset;
    QDate date;
  };
  const Case cases[] = {
      {"2026-03-28T22:59:59Z", 3600, QDate(2026, 3, 28)},
      {"2026-03-28T23:00:00Z", 3600, QDate(2026, 3, 29)},  // the 23-hour day begins
      {"2026-03-29T00:59:59Z", 3600, QDate(2026, 3, 29)},
      {"2026-03-29T01:00:00Z", 7200, QDate(2026, 3, 29)},  // 03:00 summer time
      {"2026-03-29T21:59:59Z", 7200, QDate(2026, 3, 29)},
      {"2026-03-29T22:00:00Z", 7200, QDate(2026, 3, 30)},
      {"2026-10-24T22:00:00Z", 7200, QDate(2026, 10, 25)},  // the 25-hour day begins
      {"2026-10-25T00:30:00Z", 7200, QDate(2026, 10, 25)},  // the first 02:30
      {"2026-10-25T01:30:00Z", 3600, QDate(2026, 10, 25)},  // the second 02:30
      {"2026-10-25T22:59:59Z", 3600, QDate(2026, 10, 25)},
      {"2026-10-25T23:00:00Z", 3600, QDate(2026, 10, 26)},
  };
  for (const auto& c : cases) {
    const auto instant = utc(c.instant);
    EXPECT_EQ(utcOffsetAt(instant, zone), c.offset) << c.instant;
    EXPECT_EQ(dateAt(instant, c.offset), c.date) << c.instant;
    EXPECT_EQ(dateIn(instant, zone), c.date) << c.instant;
  }
}

// The day an instant counts for when the day starts later than midnight, by the clock of its zone:
// across both changes of 2026 in Berlin (the day from 04:00 lasts 23 hours in March, 25 in
// October; a start the spring skips, 02:30, falls at 03:00), and in zones with other offsets.
TEST(LocalCalendar, CountsTheDayFromWhenItStarts) {
  struct Case {
    const char* instant;  // UTC
    const char* zone;
    std::int64_t dayStartMinutes;
    QDate date;
  };
  const Case cases[] = {
      {"2026-03-31T00:30:00Z", "Europe/Berlin", 0, QDate(2026, 3, 31)},  // 02:30 on Tuesday
      {"2026-03-31T00:30:00Z", "Europe/Berlin", 240, QDate(2026, 3, 30)},
      {"2026-03-31T00:30:00Z", "Europe/Berlin", 150, QDate(2026, 3, 31)},
      {"2026-03-31T00:29:59Z", "Europe/Berlin", 150, QDate(2026, 3, 30)},
      {"2026-03-31T01:59:59Z", "Europe/Berlin", 240, QDate(2026, 3, 30)},
      {"2026-03-31T02:00:00Z", "Europe/Berlin", 240, QDate(2026, 3, 31)},
      {"2026-03-28T02:59:59Z", "Europe/Berlin", 240, QDate(2026, 3, 27)},  // 03:59:59 winter time
      {"2026-03-28T03:00:00Z", "Europe/Berlin", 240, QDate(2026, 3, 28)},  // the 23-hour day begins
      {"2026-03-29T01:59:59Z", "Europe/Berlin", 240, QDate(2026, 3, 28)},  // 03:59:59 summer time
      {"2026-03-29T02:00:00Z", "Europe/Berlin", 240, QDate(2026, 3, 29)},
      {"2026-03-29T00:59:59Z", "Europe/Berlin", 150, QDate(2026, 3, 28)},  // 01:59:59, then 03:00
      {"2026-03-29T01:00:00Z", "Europe/Berlin", 150, QDate(2026, 3, 29)},
      {"2026-10-24T02:00:00Z", "Europe/Berlin", 240, QDate(2026, 10, 24)},  // the 25-hour day begins
      {"2026-10-25T01:30:00Z", "Europe/Berlin", 240, QDate(2026, 10, 24)},  // the second 02:30
      {"2026-10-25T02:59:59Z", "Europe/Berlin", 240, QDate(2026, 10, 24)},
      {"2026-10-25T03:00:00Z", "Europe/Berlin", 240, QDate(2026, 10, 25)},
      {"2026-03-30T22:00:00Z", "Asia/Kolkata", 240, QDate(2026, 3, 30)},  // 03:30 on the 31st
      {"2026-03-30T22:00:00Z", "Asia/Kolkata", 210, QDate(2026, 3, 31)},
      {"2026-03-31T06:30:00Z", "America/New_York", 240, QDate(2026, 3, 30)},  // 02:30
      {"2026-03-31T06:30:00Z", "America/New_York", 360, QDate(2026, 3, 30)},
      {"2026-03-31T10:00:00Z", "America/New_York", 360, QDate(2026, 3, 31)},  // 06:00
      {"2026-03-31T09:59:59Z", "America/New_York", 360, QDate(2026, 3, 30)},
      {"2026-03-31T00:30:00Z", "UTC", 30, QDate(2026, 3, 31)},
      {"2026-03-31T00:29:59Z", "UTC", 30, QDate(2026, 3, 30)},
  };
  for (const auto& c : cases) {
    const QTimeZone zone(c.zone);
    ASSERT_TRUE(zone.isValid()) << c.zone;
    const auto instant = utc(c.instant);
    EXPECT_EQ(dateIn(instant, zone, c.dayStartMinutes * 60), c.date) << c.instant << " " << c.zone;
    PhaseRecord phase = testing::phaseAt("2026-03-31T08:00", testing::focus, 60, PhaseOutcome::completed);
    phase.start = instant;
    phase.startOffsetSeconds = utcOffsetAt(instant, zone);
    EXPECT_EQ(local_calendar::dayOf(phase, c.dayStartMinutes * 60), c.date) << c.instant << " " << c.zone;
  }
}

TEST(LocalCalendar, DatesEveryInstantAndOffsetARecordCanHold) {
  constexpr auto min = std::numeric_limits<std::int64_t>::min();
  struct Case {
    std::int64_t microseconds;
    std::int32_t offset;
    std::int64_t julianDay;
  };
  const Case cases[] = {
      {0, 0, 2'440'588},   // 1970-01-01
      {-1, 0, 2'440'587},  // a microsecond before: the day before
      {-1, 1, 2'440'588},  // one second ahead of UTC: back on the 1st
      {86'399'999'999, -1, 2'440'588},
      {min, -maxUtcOffsetSeconds, -104'311'404},
      {platform::DateTime::maxMicroseconds, maxUtcOffsetSeconds, 102'440'588},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(julianDayAt(platform::DateTime{c.microseconds, false}, c.offset), c.julianDay)
        << c.microseconds << " " << c.offset;
  }
  // A start of the day outside midnight to 06:00 is taken as the nearer end.
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  const platform::DateTime sixAm{6 * 3'600'000'000LL, false};
  EXPECT_EQ(julianDayAt(sixAm, 0, max), 2'440'588);
  EXPECT_EQ(julianDayAt(sixAm, 0, min), 2'440'588);
  EXPECT_EQ(julianDayAt(sixAm, -1, max), 2'440'587);
  EXPECT_EQ(julianDayAt(platform::DateTime{min, false}, -maxUtcOffsetSeconds, max), -104'311'405);
  EXPECT_EQ(utcOffsetAt(platform::DateTime{0, false}, QTimeZone()), 0);
}

TEST(LocalCalendar, WeeksBeginOnMonday) {
  const std::pair<QDate, QDate> cases[] = {
      {QDate(2026, 3, 23), QDate(2026, 3, 23)},  // a Monday
      {QDate(2026, 3, 29), QDate(2026, 3, 23)},  // the Sunday after
      {QDate(2026, 3, 31), QDate(2026, 3, 30)},
      {QDate(2027, 1, 1), QDate(2026, 12, 28)},  // across the new year
      {QDate(), QDate()},
  };
  for (const auto& [day, monday] : cases)
    EXPECT_EQ(local_calendar::weekStart(day), monday) << day.toString().toStdString();
}

}  // namespace
}  // namespace kestrow
