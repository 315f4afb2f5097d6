#!/usr/bin/env bash
# The main window on real X servers: 980 x 660, centred in the usable area of the monitor under the
# pointer (also on the second of two monitors), normal even when it would reopen maximised or
# full-screen, asking the desktop for a minimum of 880 x 600 and for no decorations.
set -euo pipefail
probe="$1"
: "${KESTROW_TEST_DISPLAY:?the test command starts an X server and names it in KESTROW_TEST_DISPLAY}"
: "${KESTROW_TEST_DUAL_DISPLAY:?the test command starts a two-monitor X server in KESTROW_TEST_DUAL_DISPLAY}"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
export QT_QPA_PLATFORM=xcb

work="$(mktemp -d)"
probe_pid=""
stop_probe() {
  if [[ -n "$probe_pid" ]]; then
    kill "$probe_pid" 2>/dev/null || true
    # A probe still busy starting up may not act on the request at once; do not wait for ever.
    for _ in $(seq 1 50); do kill -0 "$probe_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$probe_pid" 2>/dev/null || true
    wait "$probe_pid" 2>/dev/null || true
  fi
  probe_pid=""
}
trap 'stop_probe; rm -rf "$work"' EXIT

failures=0
fail() { echo "FAIL [$1]: $2"; failures=$((failures + 1)); }

# check <name> <display> <pointer x> <pointer y> <start state> <expected x> <expected y>
check() {
  local name="$1" display="$2" px="$3" py="$4" start="$5" want_x="$6" want_y="$7"
  export DISPLAY="$display"
  xdotool mousemove "$px" "$py"
  # Emptied before the probe starts: its own redirection empties the file only once it runs, and
  # the wait below would meanwhile find the line the previous probe left there.
  : >"$work/out"
  "$probe" "$start" >>"$work/out" 2>"$work/err" &
  probe_pid=$!
  # Generous: on a loaded machine a Qt program can take many seconds to map its first window.
  for _ in $(seq 1 300); do
    grep -q '^screen ' "$work/out" && break
    kill -0 "$probe_pid" 2>/dev/null || break
    sleep 0.1
  done
  if ! grep -q '^screen ' "$work/out"; then
    fail "$name" "the probe reported nothing: $(cat "$work/err")"
    stop_probe
    return
  fi
  local id geometry minimum state
  id="$(awk '/^window /{print $2}' "$work/out")"
  geometry="$(awk '/^geometry /{print $2, $3, $4, $5}' "$work/out")"
  minimum="$(awk '/^minimum /{print $2, $3}' "$work/out")"
  state="$(awk '/^state /{print $2}' "$work/out")"
  [[ "$geometry" == "$want_x $want_y 980 660" ]] ||
    fail "$name" "Qt geometry $geometry, expected $want_x $want_y 980 660 ($(grep '^screen' "$work/out"))"
  [[ "$minimum" == "880 600" ]] || fail "$name" "minimum size $minimum"
  [[ "$state" == "0" ]] || fail "$name" "window state $state, expected normal"

  # What the X server and a window manager see.
  local info hints
  info="$(xwininfo -id "$id")"
  local ax ay w h
  ax="$(awk '/Absolute upper-left X:/{print $4}' <<<"$info")"
  ay="$(awk '/Absolute upper-left Y:/{print $4}' <<<"$info")"
  w="$(awk '/^ *Width:/{print $2}' <<<"$info")"
  h="$(awk '/^ *Height:/{print $2}' <<<"$info")"
  [[ "$ax $ay $w $h" == "$want_x $want_y 980 660" ]] ||
    fail "$name" "X window at $ax $ay size $w x $h, expected $want_x $want_y 980 x 660"
  grep -q 'Map State: IsViewable' <<<"$info" || fail "$name" "window not mapped"
  hints="$(xprop -id "$id" WM_NORMAL_HINTS _MOTIF_WM_HINTS)"
  grep -q 'minimum size: 880 by 600' <<<"$hints" || fail "$name" "no minimum size hint: $hints"
  # Motif hints: flags, functions, decorations, ...; decorations 0 means no title bar or border.
  grep -Eq '_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = 0x[0-9a-f]+, 0x[0-9a-f]+, 0x0,' <<<"$hints" ||
    fail "$name" "window asks for decorations: $hints"
  stop_probe
  [[ $failures -eq 0 ]] && echo "PASS [$name]"
  return 0
}

# One 1280 x 800 screen: centred at (1280 - 980) / 2, (800 - 660) / 2.
check "one screen" "$KESTROW_TEST_DISPLAY" 640 400 normal 150 70
check "reopened maximised" "$KESTROW_TEST_DISPLAY" 640 400 maximized 150 70
check "reopened full-screen" "$KESTROW_TEST_DISPLAY" 640 400 fullscreen 150 70
# Two monitors: left 1600 x 1000 at 0,0 and right 1600 x 1200 at 1600,0.
check "pointer on the right monitor" "$KESTROW_TEST_DUAL_DISPLAY" 2400 600 normal 1910 270
check "pointer on the left monitor" "$KESTROW_TEST_DUAL_DISPLAY" 100 100 normal 310 170

exit $((failures > 0))
