#!/usr/bin/env python3
"""Fills a Kestrow history file with two weeks of made-up use, for screenshots and for looking at
the history page by eye: most days a few sessions of 25-minute focus phases and 5-minute breaks,
some days off, today two sessions: in the first a break skipped after a minute and a 15-minute
long break; the second extended by 5 minutes and then stopped early. In a history that keeps the
time away (version 3), the person was away for 12 minutes during today's first focus phase,
which paused meanwhile. The file must already
exist (Kestrow makes it, with its tables, when it first opens the history); phases already there
stay.

Usage: tools/seed_history.py <history.sqlite>
"""
import datetime
import sqlite3
import sys


def julian_day(day):
    # The Julian day number of a calendar date: what the history keeps as each phase's day.
    return day.toordinal() + 1721425


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    connection = sqlite3.connect(sys.argv[1])
    version = connection.execute("PRAGMA user_version").fetchone()[0]
    if version not in (2, 3):
        sys.exit(f"{sys.argv[1]} is of version {version}; this fills a history of version 2 or 3")
    today = datetime.date.today()
    # Focus phases per session, per day back from today (None: a day off).
    plan = {13: [4], 12: [2, 3], 11: None, 10: [4, 4], 9: [1], 8: [3, 2], 7: None, 6: None,
            5: [4, 2], 4: [2], 3: [4, 4, 1], 2: [3], 1: [2, 2], 0: [3, 1]}
    rows = []
    for back, sessions in plan.items():
        if sessions is None:
            continue
        day = today - datetime.timedelta(days=back)
        start = datetime.datetime.combine(day, datetime.time(8, 30)).astimezone()
        for number, focus_phases in enumerate(sessions):
            session = f"seed-{day.isoformat()}-{number}"
            for index in range(2 * focus_phases - 1):
                focus = index % 2 == 0
                # Today's first session: its first break skipped after a minute, its second break a
                # long one; the second session's one focus phase extended by 5 minutes before it
                # was stopped. Today's focus and focus phases completed stay what they were.
                shaped = back == 0 and number == 0
                long_break = shaped and index == 3
                planned = 1500 if focus else 900 if long_break else 300
                last = index == 2 * focus_phases - 2
                stopped = back == 0 and number == len(sessions) - 1 and last
                skipped = shaped and index == 1
                added = 300 if stopped else 0
                run = 640 if stopped else 60 if skipped else planned
                outcome = "stopped" if stopped else "skipped" if skipped else "completed"
                away = 720 if version == 3 and shaped and index == 0 else 0
                end = start + datetime.timedelta(seconds=run + away)
                row = (session, "focus" if focus else "break", planned,
                       int(start.timestamp() * 1_000_000), int(start.utcoffset().total_seconds()),
                       julian_day(start.date()), int(end.timestamp() * 1_000_000),
                       int(end.utcoffset().total_seconds()), run, outcome, int(long_break), added)
                rows.append(row + ((away,) if version == 3 else ()))
                start = end
            start += datetime.timedelta(hours=1, minutes=20)
    away_column, away_value = (", seconds_away", ",?") if version == 3 else ("", "")
    with connection:
        connection.executemany(
            "INSERT OR IGNORE INTO phases (session_id, phase_type, planned_seconds, start_utc_us, start_offset_s,"
            f" start_day, end_utc_us, end_offset_s, seconds_run, outcome, long_break, seconds_added{away_column})"
            f" VALUES (?,?,?,?,?,?,?,?,?,?,?,?{away_value})", rows)
    print(f"{len(rows)} phases added to {sys.argv[1]}")


if __name__ == "__main__":
    main()
