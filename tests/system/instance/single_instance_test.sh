#!/usr/bin/env bash
# The real program, launched twice in one desktop session: the second launch brings the first
# one's window to the top and leaves without a window of its own; once the first has quit, a
# launch runs again; without a session bus every launch simply runs.
# Runs its own X server and session bus, so nothing else on a shared display or bus can take the
# name or cover the window meanwhile.
set -euo pipefail
[[ -n "${KESTROW_TRACE:-}" ]] && set -x
program="$1"
bus_config="$2"

# shellcheck source=tests/system/services/own_desktop.sh
source "$(dirname "${BASH_SOURCE[0]}")/../services/own_desktop.sh"
fail() { echo "FAIL: $*"; exit 1; }
own_display 90
own_bus "$bus_config" || fail "the session bus did not start"

# The top-level window titled "Kestrow" of process $1, once it is mapped.
kestrow_window() {
  local window
  for _ in $(seq 1 200); do
    for window in $(xdotool search --onlyvisible --pid "$1" --name '^Kestrow$' 2>/dev/null || true); do
      echo "$window"
      return 0
    done
    kill -0 "$1" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

# How deep window $1 lies among the root's children (xwininfo lists the top-most first, so a
# smaller number is nearer the top).
stack_depth() {
  xwininfo -root -children | awk -v id="$(printf '0x%x' "$1")" '$1 == id { depth = NR } END { print depth + 0 }'
}

"$program" 2>"$work/first.err" &
first=$!
pids+=("$first")
first_window="$(kestrow_window "$first")" || fail "the first launch shows no window: $(cat "$work/first.err")"

# Another window on top of it.
xmessage -geometry 1280x800+0+0 "covering Kestrow" &
pids+=("$!")
cover=""
for _ in $(seq 1 100); do
  cover="$(xdotool search --onlyvisible --class xmessage 2>/dev/null | head -n 1 || true)"
  [[ -n "$cover" ]] && break
  sleep 0.05
done
[[ -n "$cover" ]] || fail "the covering window did not appear"
xdotool windowraise "$cover"
(($(stack_depth "$cover") < $(stack_depth "$first_window"))) || fail "the covering window is not above Kestrow"

# The second launch: leaves at once with success, shows nothing of its own, and raises the first.
set +e
timeout 30 "$program" >"$work/second.out" 2>"$work/second.err"
status=$?
set -e
((status == 0)) || fail "the second launch exited with $status: $(cat "$work/second.err")"
[[ ! -s "$work/second.err" && ! -s "$work/second.out" ]] || fail "the second launch printed: $(cat "$work/second.out" "$work/second.err")"
kill -0 "$first" 2>/dev/null || fail "the first launch is gone"
raised=no
for _ in $(seq 1 100); do
  if (($(stack_depth "$first_window") < $(stack_depth "$cover"))); then raised=yes; break; fi
  sleep 0.05
done
[[ $raised == yes ]] || fail "the first launch's window was not raised above the covering window"
echo "PASS: a second launch raises the running window and exits 0"

# Once the first has quit, the name is free: the next launch runs and shows its window.
kill "$first"
wait "$first" 2>/dev/null || true
"$program" 2>"$work/third.err" &
third=$!
pids+=("$third")
kestrow_window "$third" >/dev/null || fail "a launch after the first quit shows no window: $(cat "$work/third.err")"
kill "$third"
wait "$third" 2>/dev/null || true
echo "PASS: after the running one quits, a launch runs again"

# No session bus: every launch runs on its own.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-such-bus"
alone=()
for launch in 1 2; do
  "$program" 2>"$work/alone-$launch.err" &
  alone+=("$!")
  pids+=("$!")
done
for launch in 0 1; do
  kestrow_window "${alone[$launch]}" >/dev/null || fail "without a session bus, launch $((launch + 1)) shows no window: $(cat "$work/alone-$((launch + 1)).err")"
done
echo "PASS: without a session bus both launches run"
