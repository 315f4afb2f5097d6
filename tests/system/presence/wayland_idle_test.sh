#!/usr/bin/env bash
# The idle watch Kestrow picks on a real Wayland compositor, with a session bus and a runtime
# folder of the test's own: KWin's virtual backend offers ext-idle-notify-v1, so the probe picks
# the Wayland watch, says "away" (with the threshold, 2000 ms) once 2 s pass without input, and
# nothing more until KWin's fake input moves the pointer, when it says "back"; twice, as the
# compositor restarts its count after each input. While the person is away the probe is not woken
# at all (its context switches stay as they were). A watch replaced counts its new threshold and
# calls only its new callbacks; one stopped says nothing more. weston 10 offers no such protocol,
# and on a bus with neither GNOME's idle monitor nor a screensaver the probe finds no watch at all.
# usage: wayland_idle_test.sh PROBE BUS_CONFIG
set -euo pipefail
[[ -n "${KESTROW_TRACE:-}" ]] && set -x
probe="$1"
bus_config="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=tests/system/services/own_desktop.sh
source "$here/../services/own_desktop.sh"
fail() {
  echo "FAIL: $*"
  echo "--- probe said:"; cat "$work/probe.out" || true
  echo "--- probe stderr:"; tail -n 20 "$work/probe.log" || true
  echo "--- kwin:"; tail -n 20 "$work/kwin.log" || true
  exit 1
}
# Up to 30 s, however long each try takes on a busy machine.
wait_for() {
  local until=$((SECONDS + 30))
  while ((SECONDS < until)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
}
lines() { wc -l <"$work/probe.out"; }
has_lines() { [[ "$(lines)" -ge "$1" ]]; }
asleep() { [[ "$(awk '/^State:/ {print $2}' "/proc/$probe_pid/status")" == S ]]; }
switches() { awk '/^(voluntary|nonvoluntary)_ctxt_switches/ {n += $2} END {print n}' "/proc/$probe_pid/status"; }

own_bus "$bus_config"
unset DISPLAY
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=wayland

# Debian's kwin_wayland carries a file capability (to raise its own priority), which a container
# without that capability refuses to run; a copy carries none and runs the same.
cp /usr/bin/kwin_wayland "$work/kwin_wayland"
KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 QT_QPA_PLATFORM=offscreen \
  "$work/kwin_wayland" --virtual --socket=kestrow-idle --width 640 --height 480 >"$work/kwin.log" 2>&1 &
pids+=("$!")
export WAYLAND_DISPLAY=kestrow-idle
wait_for "$here/kwin_input.py" --globals || fail "kwin did not start"
"$here/kwin_input.py" --globals | grep -qx ext_idle_notifier_v1 || fail "kwin offers no ext_idle_notifier_v1"

mkfifo "$work/probe.in"
"$probe" 2000 <"$work/probe.in" >"$work/probe.out" 2>"$work/probe.log" &
probe_pid=$!
exec 3>"$work/probe.in"
pids+=("$probe_pid")
wait_for has_lines 1 || fail "the probe did not start"
[[ "$(sed -n 1p "$work/probe.out")" == "watching Wayland" ]] || fail "the Wayland watch was not picked on kwin"

for round in 1 2; do
  expected_away=$((2 * round))
  wait_for has_lines "$expected_away" || fail "round $round: no away after 30 s without input"
  [[ "$(sed -n "${expected_away}p" "$work/probe.out")" == "away 2000" ]] || fail "round $round: no away where it was due"

  # Away, nothing to tell: once the probe has handled the away and gone back to waiting on its
  # event loop, nothing wakes it for a second (nor would for longer: the compositor sends
  # nothing until input).
  wait_for asleep || fail "round $round: the probe never went back to sleep"
  before="$(switches)"
  sleep 1
  after="$(switches)"
  [[ "$after" == "$before" ]] || fail "round $round: the probe woke $((after - before)) times while away"
  [[ "$(lines)" -eq "$expected_away" ]] || fail "round $round: said more than away before any input"

  "$here/kwin_input.py" || fail "round $round: kwin took no fake input"
  wait_for has_lines $((expected_away + 1)) || fail "round $round: no back after the pointer moved"
  [[ "$(sed -n "$((expected_away + 1))p" "$work/probe.out")" == back ]] || fail "round $round: no back after input"
done

# Replaced while the person is at the desk, the watch counts anew with the new threshold and only
# the new callbacks are called; stopped while away, it says nothing more at the next input: a back
# of the stopped watch would come with the compositor's next events, long before a new watch of
# 2.5 s says its away.
echo "watch 3000" >&3
wait_for has_lines 7 || fail "no away of the replaced watch"
[[ "$(sed -n 6,7p "$work/probe.out")" == $'done\naway 3000\'' ]] || fail "the replaced watch did not say away"
echo stop >&3
wait_for has_lines 8 || fail "the probe did not stop the watch"
"$here/kwin_input.py" || fail "kwin took no fake input"
echo "watch 2500" >&3
wait_for grep -q "^away 2500'$" "$work/probe.out" || fail "no away of a watch set after a stop"
[[ "$(sed -n '8,$p' "$work/probe.out")" == $'done\ndone\naway 2500\'' ]] ||
  fail "a stopped watch said something at the next input"

# weston 10 has no ext-idle-notify-v1: with nothing else on a bus of its own (KWin's offers its
# screen locker's org.freedesktop.ScreenSaver), there is no watch to pick.
own_desktop_stop
own_bus "$bus_config" "$work/weston"
export XDG_RUNTIME_DIR="$work/weston/runtime"
weston --no-config --socket=kestrow-idle-weston --backend=headless-backend.so --use-pixman --idle-time=0 \
  --log="$work/weston.log" >"$work/weston.out" 2>&1 &
pids+=("$!")
export WAYLAND_DISPLAY=kestrow-idle-weston
weston_ready() { "$here/kwin_input.py" --globals | grep -qx weston_desktop_shell; }
wait_for weston_ready || fail "weston did not start"
status=0
timeout 20 "$probe" 2000 >"$work/weston-probe.out" 2>&1 || status=$?
[[ "$status" == 2 && "$(cat "$work/weston-probe.out")" == unavailable ]] ||
  fail "on weston the probe said '$(cat "$work/weston-probe.out")' (status $status), not unavailable"
echo "PASS"
