#!/usr/bin/env bash
# The desktop's own quiet on the real program: while a notification server that holds
# notifications back as Plasma's does (plasma_notification_server.py) says Inhibited of itself,
# as during screen sharing, a skip moves the session on and posts its notification, but no bell
# reaches the sound server; once the server says Inhibited is false again, the next skip rings.
# The sound server is a PulseAudio of the test's own, so every stream on it is Kestrow's.
set -euo pipefail
[[ -n "${KESTROW_TRACE:-}" ]] && set -x
program="$1"
bus_config="$2"
here="$(dirname "${BASH_SOURCE[0]}")"

# shellcheck source=tests/system/services/own_desktop.sh
source "$here/../services/own_desktop.sh"
fail() {
  echo "FAIL: $*"
  [[ -s "$work/kestrow.err" ]] && echo "program output:" && cat "$work/kestrow.err"
  [[ -s "$work/plasma.log" ]] && echo "server output:" && cat "$work/plasma.log"
  [[ -s "$work/sound.log" ]] && echo "sound server events:" && cat "$work/sound.log"
  exit 1
}
export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY XDG_CURRENT_DESKTOP GSETTINGS_BACKEND

# eventually <what> <command...>: the command succeeds within 10 s.
eventually() {
  local what="$1" _
  shift
  for _ in $(seq 1 100); do
    "$@" && return 0
    sleep 0.1
  done
  fail "$what"
}
expect_status() {
  eventually "status did not say /$1/: $("$program" status 2>&1 || true)" \
    bash -c '"$0" status 2>&1 | grep -Eq "$1"' "$program" "$1"
}
kestrow() { "$program" "$@" >/dev/null 2>>"$work/kestrow.err" || fail "kestrow $* failed"; }
count() { grep -Ec "$1" "$2" || true; }

own_bus "$bus_config" || fail "the session bus did not start"

# A sound server with one null sink, on a socket in the work folder and a bus that leads nowhere
# (as the shared one in tests/system/services/30-pulseaudio.sh).
pulse="$work/pulse"
mkdir -p -m 700 "$pulse" "$pulse/runtime" "$pulse/config"
HOME="$pulse" XDG_RUNTIME_DIR="$pulse/runtime" XDG_CONFIG_HOME="$pulse/config" \
  DBUS_SESSION_BUS_ADDRESS="unix:path=$pulse/no-session-bus" \
  pulseaudio --daemonize=no --exit-idle-time=-1 --system=false -n --disable-shm=yes \
  --log-target=file:"$pulse/pulseaudio.log" \
  -L "module-null-sink sink_name=quiet_sink rate=44100 channels=2" \
  -L "module-native-protocol-unix auth-anonymous=1 socket=$pulse/native" >/dev/null 2>&1 &
pids+=("$!")
export PULSE_SERVER="unix:$pulse/native" PULSE_COOKIE="$pulse/cookie"
unset PULSE_SINK
answers() { pactl info >/dev/null 2>&1; }
eventually "the sound server did not start" answers
# Every stream that comes, however short: the bell's is gone again in a second or two.
stdbuf -oL pactl subscribe >"$work/sound.log" 2>&1 &
pids+=("$!")
# In place once it reports a client of its own coming.
subscribed() { pactl info >/dev/null 2>&1 && grep -q "'new' on client" "$work/sound.log"; }
eventually "the sound server's events were not reported" subscribed
rang() { grep -q "'new' on sink-input" "$work/sound.log"; }
# A module loaded on the sound server marks a moment in its events: whatever the server did
# before is reported before the mark.
mark() {
  pactl load-module module-null-sink sink_name=mark >/dev/null || fail "the sound server took no mark"
  eventually "the mark was not reported" grep -q "'new' on module" "$work/sound.log"
}
rang_before_mark() { sed "/'new' on module/q" "$work/sound.log" | grep -q "'new' on sink-input"; }

mkfifo "$work/plasma.in"
/usr/bin/python3 "$here/plasma_notification_server.py" <"$work/plasma.in" >"$work/plasma.log" 2>&1 &
pids+=("$!")
exec 3>"$work/plasma.in"
eventually "the notification server did not start" grep -q '^ready$' "$work/plasma.log"
said() { [[ "$(count "$1" "$work/plasma.log")" -ge "$2" ]]; }

open_kestrow() {
  "$program" 2>>"$work/kestrow.err" &
  kestrow_pid=$!
  pids+=("$kestrow_pid")
  for _ in $(seq 1 300); do
    "$program" status >/dev/null 2>&1 && return 0
    kill -0 "$kestrow_pid" 2>/dev/null || fail "Kestrow ended at start"
    sleep 0.1
  done
  fail "Kestrow did not come up on the bus"
}

open_kestrow
kestrow start 50
expect_status '^running focus 1/'

echo "quiet true" >&3
eventually "the server did not turn quiet" said '^inhibited true$' 1
kestrow skip
expect_status '^running break 2/'
# A change into a phase of another kind rings and posts twice, "Break time" and "Break started";
# each is posted once its bell, if any, has begun, so their streams are on the server by now.
eventually "the phase change's notification was not posted while quiet" said '^notified Break time$' 1
eventually "the phase's start was not posted while quiet" said '^notified Break started$' 1
mark
rang_before_mark && fail "the bell rang while the desktop was quiet"

echo "quiet false" >&3
eventually "the server did not end its quiet" said '^inhibited false$' 1
kestrow skip
expect_status '^running focus 3/'
eventually "no bell rang once the desktop was no longer quiet" rang
# And none came late from the quiet phase change: the first stream of all is this one.
rang_before_mark && fail "the bell rang while the desktop was quiet, late"
echo "PASS: no bell while the desktop holds notifications back; the next phase change rings"
exec 3>&-
