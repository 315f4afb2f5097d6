#!/usr/bin/env python3
"""Rounds of start, check, SIGKILL at a random moment, for one lane of
tests/system/session/kill_restart_test.sh.

Usage: kill_restart.py PROGRAM STATE_HOME DATA_HOME ROUNDS PROGRAM_LOG START_LOCK
Kestrow stays down for 40 to 75 s after every twentieth kill (counted from a random one of the
first twenty), so that phases also end while it is closed. Sessions are `start 3` with one-minute
phases: focus, break, focus; once one is seen to complete, the next is started. What each start
shows, the last one after the rounds too, is held against what came before: the same phase with
the same end while that end has not come, the later phase with its end chained along the plan once
it has, completed when the last end has passed.
Each run of Kestrow writes what it prints to PROGRAM_LOG. The lanes take START_LOCK while their
Kestrow starts, so that only one starts at a time. On SIGTERM the Kestrow under way is killed and
the script leaves, so that the lane leaves nothing running.
"""

import contextlib
import datetime
import fcntl
import json
import os
import random
import signal
import sqlite3
import subprocess
import sys
import time

program, state_home, data_home, rounds, program_log, start_lock = \
    sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5], sys.argv[6]
session_file = os.path.join(state_home, "Kestrow", "session.json")
history_file = os.path.join(data_home, "Kestrow", "history.sqlite")
PHASES = 3
PHASE = 60.0
# The timer notices a phase's end at its next one-second tick and a restart may take a moment:
# what it shows may trail the wall clock by this much, and a phase begun live may start that late.
SLACK = 1.5
# The furthest any start's end or time left was from what the wall clock puts it at, for the report.
worst = 0.0


def fail(message):
    print(f"FAIL: {message}", flush=True)
    sys.exit(1)


@contextlib.contextmanager
def alone_in_starting():
    """Held from a start until Kestrow answers. What a start shows was worked out as it restored the
    session, so the time it takes to come up counts against SLACK; were the lanes' programs to start
    all at once, each would share the cores with the others' start-ups and take longer than with a
    single lane."""
    with open(start_lock, "a", encoding="utf-8") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        yield


def started():
    with open(program_log, "a", encoding="utf-8") as log:
        log.write(f"--- started at {time.time():.3f}\n")
        log.flush()
        return subprocess.Popen([program], stdout=log, stderr=subprocess.STDOUT)


def status():
    """The running Kestrow's status, once it answers with its timer."""
    deadline = time.time() + 15
    while time.time() < deadline:
        done = subprocess.run([program, "status", "--json"], capture_output=True, text=True)
        if done.returncode == 0:
            return json.loads(done.stdout), time.time()
        time.sleep(0.05)
    fail(f"Kestrow did not answer: {done.stderr.strip()}")


def end_of(shown):
    return datetime.datetime.fromisoformat(shown["targetEndTime"]).timestamp()


def check_file():
    if os.path.exists(session_file):
        with open(session_file, encoding="utf-8") as f:
            text = f.read()
        try:
            kept = json.loads(text)
        except ValueError:
            fail(f"the session file is not whole after a kill: {text[:200]!r}")
        if kept.get("version") != 1:
            fail(f"the session file is not a session: {text[:200]!r}")
    bad = [name for name in os.listdir(os.path.dirname(session_file)) if ".bad" in name] \
        if os.path.isdir(os.path.dirname(session_file)) else []
    if bad:
        fail(f"a session file was set aside as bad: {bad}")


def check_start(round_, ends, shown, now):
    """Holds what a start shows against the session's ends; the ends after it, None once completed."""
    global worst
    # Phases surely over, and phases perhaps over, by now.
    over = sum(end <= now - SLACK for end in ends)
    maybe = sum(end <= now + SLACK for end in ends)
    if shown["status"] == "completed":
        if maybe < PHASES:
            fail(f"round {round_}: completed at {now:.1f}; the phases end at {ends}")
        return None
    if shown["status"] != "running":
        fail(f"round {round_}: the session shows as {shown} at {now:.1f}; the phases end at {ends}")
    index, left = shown["phaseIndex"], shown["remainingSeconds"]
    if not over <= index <= min(maybe, PHASES - 1):
        fail(f"round {round_}: phase {index} shown at {now:.1f}; the phases end at {ends}")
    end = end_of(shown)
    if abs(end - ends[index]) > SLACK:
        fail(f"round {round_}: phase {index} ends at {end:.1f}, expected at {ends[index]:.1f}")
    if abs((end - now) - left) > SLACK:
        fail(f"round {round_}: {left} s left shown at {now:.1f} for an end at {end:.1f}")
    worst = max(worst, abs(end - ends[index]), abs((end - now) - left))
    # A phase begun live starts at the tick that noticed the end before it: follow it.
    ends[index] = end
    for k in range(index + 1, PHASES):
        ends[k] = ends[k - 1] + PHASE
    return ends


def phases_in_history():
    """The history's phases by session, or None while it cannot be read."""
    try:
        with contextlib.closing(sqlite3.connect(f"file:{history_file}?mode=ro", uri=True, timeout=5)) as db:
            rows = db.execute("SELECT session_id, phase_type, start_utc_us, end_utc_us, outcome FROM phases "
                              "ORDER BY session_id, start_utc_us").fetchall()
    except sqlite3.Error:
        return None
    by_session = {}
    for session, kind, start, end, outcome in rows:
        by_session.setdefault(session, []).append((kind, start / 1e6, end / 1e6, outcome))
    return by_session


class Lane:
    """The session under way in this lane: its phases' ends as first seen (each later end chained from
    the one before), None before the first and once it is seen to complete."""

    def __init__(self):
        self.ends = None
        self.sessions = 0
        self.completed_sessions = 0

    def start(self, round_):
        """Starts Kestrow and holds what it shows against the session; starts the next session when
        there is none under way. Returns the running Kestrow and what it shows."""
        kestrow = None
        try:
            with alone_in_starting():
                kestrow = started()
                shown, now = status()
            if self.ends is not None:
                self.ends = check_start(round_, self.ends, shown, now)
                if self.ends is None:
                    self.completed_sessions += 1
            if self.ends is None:
                if shown["status"] == "running":
                    fail(f"round {round_}: a session runs that was never started: {shown}")
                done = subprocess.run([program, "start", "3"], capture_output=True, text=True)
                if done.returncode != 0:
                    fail(f"kestrow start 3: {done.stderr.strip()}")
                shown, now = status()
                first = end_of(shown)
                self.ends = [first + PHASE * k for k in range(PHASES)]
                self.sessions += 1
        except BaseException:
            if kestrow is not None:
                kestrow.kill()
                kestrow.wait()
            raise
        return kestrow, shown


def run():
    lane = Lane()
    # The first long down comes after one of the first twenty kills, at random, so that where the
    # phases end among the kills and the downs differs from lane to lane and run to run.
    offset = random.randrange(20)
    downs = 0
    for round_ in range(rounds):
        kestrow, _ = lane.start(round_)
        try:
            time.sleep(random.uniform(0.0, 1.0))
        finally:
            kestrow.kill()
            kestrow.wait()
        check_file()
        # Now and then Kestrow stays down across a phase's end or two, which the restart must skip.
        if (round_ + 1 + offset) % 20 == 0:
            time.sleep(random.uniform(40.0, 75.0))
            downs += 1

    # The last start is held against the session like every other, and then the history must hold
    # every phase that ended, once, and nothing else.
    kestrow, shown = lane.start(rounds)
    sessions, completed_sessions = lane.sessions, lane.completed_sessions
    try:
        # Every session before the last was seen to complete; of the last, the phases before the
        # one shown. The history opens once the window is up, and those that passed while Kestrow
        # was closed are recorded then.
        ended = PHASES * (sessions - 1) + shown["phaseIndex"]
        deadline = time.time() + 15
        while True:
            by_session = phases_in_history()
            held = sum(map(len, by_session.values())) if by_session is not None else 0
            if by_session is not None and held >= ended:
                break
            if time.time() > deadline:
                fail(f"{ended} phases ended, the history holds {held}")
            time.sleep(0.1)
    finally:
        kestrow.terminate()
        kestrow.wait()
    by_session = phases_in_history()
    if by_session is None:
        fail("the history cannot be read")
    # The last session may have had no phase end yet.
    if not sessions - 1 <= len(by_session) <= sessions:
        fail(f"{sessions} sessions started, the history holds {len(by_session)}")
    full = 0
    for session, phases in by_session.items():
        kinds = [kind for kind, _, _, _ in phases]
        if kinds != ["focus", "break", "focus"][:len(kinds)]:
            fail(f"session {session}: phases {kinds}")
        for (_, _, end, _), (_, start, _, _) in zip(phases, phases[1:]):
            if abs(start - end) > SLACK:
                fail(f"session {session}: a phase starts at {start:.1f}, {start - end:+.1f} s from the end before")
        if any(outcome not in ("completed", "restored") for _, _, _, outcome in phases):
            fail(f"session {session}: {phases}")
        full += len(phases) == PHASES
    if full < completed_sessions:
        fail(f"{completed_sessions} sessions were seen completed, {full} are whole in the history")
    print(f"PASS: {rounds} kills over {sessions} sessions ({completed_sessions} seen to complete), "
          f"{downs} long downs from kill {20 - offset} on; {sum(map(len, by_session.values()))} phases "
          f"in the history, each once; every start within {worst:.1f} s of the wall clock", flush=True)


# Stopped from outside (the lane ends): leave through the finally clauses, which end Kestrow.
signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
run()
