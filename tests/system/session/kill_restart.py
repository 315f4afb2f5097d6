#!/usr/bin/env python3
"""Rounds of start, check, SIGKILL at a random moment, for tests/system/session/kill_restart_test.sh.

Usage: kill_restart.py PROGRAM STATE_HOME DATA_HOME ROUNDS
Kestrow stays down for 40 to 75 s after every twentieth kill, so that phases also end while it is
closed. Sessions are `start 3` with one-minute phases: focus, break, focus. What each start shows is held
against what came before: the same phase with the same end while that end has not come, the later
phase with its end chained along the plan once it has, completed when the last end has passed.
"""

import datetime
import json
import os
import random
import sqlite3
import subprocess
import sys
import time

program, state_home, data_home, rounds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
session_file = os.path.join(state_home, "Kestrow", "session.json")
history_file = os.path.join(data_home, "Kestrow", "history.sqlite")
PHASES = 3
PHASE = 60.0
# The timer notices a phase's end at its next one-second tick and a restart may take a moment:
# what it shows may trail the wall clock by this much, and a phase begun live may start that late.
SLACK = 1.5


def fail(message):
    print(f"FAIL: {message}", flush=True)
    sys.exit(1)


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


# The session under way: its phases' ends as first seen (each later end chained from the one before).
ends = None
sessions = 0
completed_sessions = 0
for round_ in range(rounds):
    kestrow = subprocess.Popen([program], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shown, now = status()
    if ends is not None:
        # Phases surely over, and phases perhaps over, by now.
        over = sum(end <= now - SLACK for end in ends)
        maybe = sum(end <= now + SLACK for end in ends)
        if shown["status"] == "completed":
            if maybe < PHASES:
                fail(f"round {round_}: completed at {now:.1f}; the phases end at {ends}")
            completed_sessions += 1
            ends = None
        elif shown["status"] != "running":
            fail(f"round {round_}: the session shows as {shown} at {now:.1f}; the phases end at {ends}")
        else:
            index, left = shown["phaseIndex"], shown["remainingSeconds"]
            if not over <= index <= min(maybe, PHASES - 1):
                fail(f"round {round_}: phase {index} shown at {now:.1f}; the phases end at {ends}")
            end = end_of(shown)
            if abs(end - ends[index]) > SLACK:
                fail(f"round {round_}: phase {index} ends at {end:.1f}, expected at {ends[index]:.1f}")
            if abs((end - now) - left) > SLACK:
                fail(f"round {round_}: {left} s left shown at {now:.1f} for an end at {end:.1f}")
            # A phase begun live starts at the tick that noticed the end before it: follow it.
            ends[index] = end
            for k in range(index + 1, PHASES):
                ends[k] = ends[k - 1] + PHASE
    if ends is None:
        if shown["status"] == "running":
            fail(f"round {round_}: a session runs that was never started: {shown}")
        done = subprocess.run([program, "start", "3"], capture_output=True, text=True)
        if done.returncode != 0:
            fail(f"kestrow start 3: {done.stderr.strip()}")
        shown, now = status()
        first = end_of(shown)
        ends = [first + PHASE * k for k in range(PHASES)]
        sessions += 1
    time.sleep(random.uniform(0.0, 1.0))
    kestrow.kill()
    kestrow.wait()
    check_file()
    # Now and then Kestrow stays down across a phase's end or two, which the restart must skip.
    if round_ % 20 == 19:
        time.sleep(random.uniform(40.0, 75.0))

# Every phase that ended is in the history, once, and nothing else.
kestrow = subprocess.Popen([program], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
status()
time.sleep(1)  # the history opens once the window is up
kestrow.terminate()
kestrow.wait()
with sqlite3.connect(f"file:{history_file}?mode=ro", uri=True) as db:
    rows = db.execute("SELECT session_id, phase_type, start_utc_us, end_utc_us, outcome FROM phases "
                      "ORDER BY session_id, start_utc_us").fetchall()
by_session = {}
for session, kind, start, end, outcome in rows:
    by_session.setdefault(session, []).append((kind, start / 1e6, end / 1e6, outcome))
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
print(f"PASS: {rounds} kills over {sessions} sessions ({completed_sessions} seen to complete); "
      f"{len(rows)} phases in the history, each once", flush=True)
