#!/usr/bin/env bash
# The session survives being killed at any moment: the real program, with one-minute phases, is
# started and killed with SIGKILL again and again at random moments; each start must show the
# phase and the time the wall clock puts the session at, the session file must be whole or absent
# after each kill, and at the end the history must hold every phase that ended, once
# (kill_restart.py does the rounds and the checks).
#
# Most of that time Kestrow is down across a phase's end, so the kills are shared out among lanes
# that run side by side: each lane is a desktop session of its own (X server, session bus, config,
# state and data folders) with one program and its own session and history, and shares nothing
# with the other lanes or the other tests; they only take turns in starting their programs (see
# kill_restart.py). A lane that fails is named, its output is printed and its folder (the
# program's output, session file and history) is kept in the folder given; the other lanes are
# then stopped.
#
# KESTROW_KILL_ROUNDS sets the kills in all (200), KESTROW_KILL_LANE_ROUNDS the most one lane takes
# (60). Every lane stays down after every twentieth of its own kills, counted from a random one of
# its first twenty: the long downs are as many as in one lane of all the kills, and a phase's end
# falls anywhere among a lane's kills and downs, not always into its first down. A lane of 60 kills,
# with its three long downs, outlasts a whole session of three one-minute phases: each such lane
# also sees a session complete and starts the next, which shorter lanes would not.
set -euo pipefail
[[ -n "${KESTROW_TRACE:-}" ]] && set -x
program="$1"
bus_config="$2"
kept="$3"
session_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
kills="${KESTROW_KILL_ROUNDS:-200}"
lane_rounds="${KESTROW_KILL_LANE_ROUNDS:-60}"
lanes=$(((kills + lane_rounds - 1) / lane_rounds))

work="$(mktemp -d)"
rm -rf "$kept"
lane_pids=()
cleanup() {
  local pid
  for pid in "${lane_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${lane_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' TERM INT HUP

# A lane's processes (in its own subshell), stopped by process id, the last started first.
pids=()
stop_lane() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
}

# lane <number> <rounds>, in the background: runs its rounds in a desktop session of its own and
# exits with kill_restart.py's status. Everything it starts is stopped when it ends, however it
# ends.
lane() {
  local number="$1" rounds="$2" dir="$work/lane-$1" display pid
  trap stop_lane EXIT
  trap 'exit 1' TERM
  mkdir -p "$dir"
  say() { echo "FAIL: $*" >>"$dir/rounds.log"; exit 1; }

  # An X server on the first display free from here on. Xvfb claims the display itself, as it
  # binds the display's socket, and writes its number once it accepts connections, so two lanes or
  # tests never share one: one that finds the display taken exits, and the next is tried.
  display=$((290 + number))
  while :; do
    : >"$dir/display"
    Xvfb ":$display" -noreset -nolisten tcp -screen 0 1280x800x24 -displayfd 3 3>"$dir/display" \
      >"$dir/xvfb.log" 2>&1 &
    pid=$!
    pids+=("$pid")
    for _ in $(seq 1 600); do
      [[ -s "$dir/display" ]] || ! kill -0 "$pid" 2>/dev/null && break
      sleep 0.05
    done
    [[ -s "$dir/display" ]] && break
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    unset 'pids[-1]'
    display=$((display + 1))
    ((display < 390)) || say "no X server started: $(tail -n 5 "$dir/xvfb.log")"
  done

  dbus-daemon --config-file="$bus_config" --nofork --nopidfile --print-address=1 >"$dir/bus" 2>"$dir/bus.log" &
  pids+=("$!")
  for _ in $(seq 1 600); do [[ -s "$dir/bus" ]] && break; sleep 0.05; done
  [[ -s "$dir/bus" ]] || say "no session bus started: $(cat "$dir/bus.log")"

  DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$dir/bus")"
  export DISPLAY=":$display" DBUS_SESSION_BUS_ADDRESS
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM AT_SPI_BUS_ADDRESS
  export XDG_CONFIG_HOME="$dir/config" XDG_STATE_HOME="$dir/state" XDG_DATA_HOME="$dir/data"
  export XDG_RUNTIME_DIR="$dir/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  mkdir -p "$XDG_CONFIG_HOME/Kestrow"
  printf '[General]\napp_settings="{\\"focusDurationMinutes\\":1,\\"breakDurationMinutes\\":1,\\"soundEnabled\\":false,\\"notificationsEnabled\\":false}"\n' \
    >"$XDG_CONFIG_HOME/Kestrow/Kestrow.conf"

  /usr/bin/python3 "$session_dir/kill_restart.py" "$program" "$XDG_STATE_HOME" "$XDG_DATA_HOME" "$rounds" \
    "$dir/program.log" "$work/start.lock" >>"$dir/rounds.log" 2>&1 &
  pids+=("$!")
  wait "$!"
}

declare -A lane_of=()
for ((number = 1; number <= lanes; number++)); do
  lane "$number" $((number < lanes ? lane_rounds : kills - (lanes - 1) * lane_rounds)) &
  lane_pids+=("$!")
  lane_of[$!]=$number
done

while ((${#lane_of[@]} > 0)); do
  status=0
  wait -n -p ended "${!lane_of[@]}" || status=$?
  number="${lane_of[$ended]}"
  unset "lane_of[$ended]"
  if ((status != 0)); then
    echo "FAIL: lane $number of $lanes: $(grep -m 1 '^FAIL: ' "$work/lane-$number/rounds.log" | cut -c 7- || echo "exit status $status")"
    echo "--- lane $number's rounds:"
    cat "$work/lane-$number/rounds.log"
    mkdir -p "$kept"
    cp -r "$work/lane-$number" "$kept/" 2>/dev/null || true
    echo "lane $number's program output, session file and history: $kept/lane-$number"
    exit 1
  fi
  echo "lane $number: $(cat "$work/lane-$number/rounds.log")"
done
echo "PASS: $kills kills in $lanes lanes"
