#!/usr/bin/env bash
# Measures Kestrow beside its peers in one run: the bare Qt window (the lower bound), gnome-pomodoro
# and KDE's ktimer. Each program goes through ../shared/bench/measure.sh (or the script named in
# KESTROW_MEASURE) under its own Xvfb: start-up to the mapped window, memory 5 s after launch, CPU
# and wakeups at rest, and CPU and wakeups while a 25-minute countdown runs. Kestrow is measured
# again with its window out of sight while the countdown runs: minimised, and covered by another
# window.
#
# Usage: tools/bench/peers.sh [-n START_RUNS] [--idle SECS] [--run SECS] [--out DIR] [--kestrow-only]
#   defaults: 9 timed start-ups each, 30 s at rest, 60 s of countdown, results in /tmp/kestrow-peers
#   --kestrow-only: Kestrow's rows and the bare window's alone; the peers are neither installed nor run
#
# Every program is treated alike: a private D-Bus session bus per launch (measure.sh), dunst as the
# notification server started before each launch (a helper, not counted as the program), one
# PulseAudio server for the whole run with a null sink as its only output (as on a desktop, but
# silent; not counted as any program's), and private XDG directories of its own that start empty
# on every run of this script. The peers, and the window manager that minimises Kestrow's window,
# are installed here when missing; they are bench-only and stay out of tools/packages.txt.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${KESTROW_BUILD_DIR:-$root/build}"
measure="${KESTROW_MEASURE:-$root/../shared/bench/measure.sh}"
runs=9 idle=30 run=60 out=/tmp/kestrow-peers peers=1
while (($#)); do
  case "$1" in
    -n) runs=$2; shift 2 ;;
    --idle) idle=$2; shift 2 ;;
    --run) run=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --kestrow-only) peers=0; shift ;;
    *) echo "usage: $0 [-n START_RUNS] [--idle SECS] [--run SECS] [--out DIR] [--kestrow-only]" >&2; exit 2 ;;
  esac
done
[[ -f "$measure" ]] || { echo "$0: no $measure (set KESTROW_MEASURE)" >&2; exit 2; }

# ---- packages: Kestrow's own, the peers, and what measure.sh needs (mapwait is built against Xlib)
mapfile -t packages < <(grep -v '^\s*#' "$root/tools/packages.txt" | grep -v '^\s*$')
packages+=(openbox libx11-dev gcc libc6-dev)
((peers)) && packages+=(gnome-shell-pomodoro ktimer)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if ((${#missing[@]})); then
  echo "Installing missing packages: ${missing[*]}"
  sudo=()
  [[ $(id -u) -ne 0 ]] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# ---- Kestrow and the bare window, from this tree's build (only these two targets)
[[ -f "$build/build.ninja" ]] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target kestrow bench_bare_window >/dev/null
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")

rm -rf "$out"
mkdir -p "$out"
printf '[global]\n    timeout = 10\n' >"$out/dunstrc"
# ktimer keeps its countdown jobs in ktimerrc: one stopped 25-minute job (1500 s), no command.
printf '[Job0]\nConsecutive=false\nDelay=1500\nLoop=false\nOneInstance=true\nState=0\n\n[Jobs]\nNumber=1\n' \
  >"$out/ktimerrc"

# ---- the sound server, one for the whole run. measure.sh gives every launch an XDG_RUNTIME_DIR of
# its own, where libpulse would look for the server by default, so each program is told where it
# is (PULSE_SERVER), that it must not start one of its own (autospawn), and where the cookie is,
# which would otherwise be written into each program's private config directory. The server loads
# no default.pa (-n), so nothing probes for sound hardware: a null sink takes the sound. It stays at
# the run's own priority instead of raising itself to real-time, which it can as root, and gets a
# session bus address that leads nowhere, so that it never meets a desktop's own sound server there.
pulse="$out/pulse"
mkdir -p "$pulse"
mkdir -m 700 "$pulse/runtime" "$pulse/config"
printf 'autospawn = no\n' >"$pulse/client.conf"
HOME="$pulse" XDG_RUNTIME_DIR="$pulse/runtime" XDG_CONFIG_HOME="$pulse/config" \
  DBUS_SESSION_BUS_ADDRESS="unix:path=$pulse/no-session-bus" \
  pulseaudio --daemonize=no --exit-idle-time=-1 --system=false -n --high-priority=no --realtime=no \
  --log-target=file:"$pulse/pulseaudio.log" \
  -L "module-null-sink sink_name=bench_sink" \
  -L "module-native-protocol-unix auth-anonymous=1 socket=$pulse/native" \
  >/dev/null 2>&1 &
pulse_pid=$!
trap 'kill "$pulse_pid" 2>/dev/null || true' EXIT
trap 'exit 130' INT TERM
export PULSE_SERVER="unix:$pulse/native" PULSE_CLIENTCONFIG="$pulse/client.conf" PULSE_COOKIE="$pulse/cookie"
for _ in $(seq 100); do
  pactl info >/dev/null 2>&1 && break
  sleep 0.05
done
pactl info >/dev/null 2>&1 || { echo "$0: PulseAudio did not start; see $pulse/pulseaudio.log" >&2; exit 1; }

{
  echo "date=$(date -u '+%F %T UTC')"
  echo "host=$(nproc) cores, $(. /etc/os-release && echo "$PRETTY_NAME"), kernel $(uname -r)"
  echo "kestrow_build=$build_type ($build)"
  echo "qt6=$(dpkg-query -W -f='${Version}' libqt6core6) qt5=$(dpkg-query -W -f='${Version}' libqt5core5a)" \
    "dunst=$(dpkg-query -W -f='${Version}' dunst)"
  ((peers)) && echo "gtk3=$(dpkg-query -W -f='${Version}' libgtk-3-0)" \
    "gnome-pomodoro=$(dpkg-query -W -f='${Version}' gnome-shell-pomodoro)" \
    "ktimer=$(dpkg-query -W -f='${Version}' ktimer)"
  echo "pulseaudio=$(dpkg-query -W -f='${Version}' pulseaudio) ($(pactl info | sed -n 's/^Server Version: //p')," \
    "null sink only) openbox=$(dpkg-query -W -f='${Version}' openbox)" \
    "xmessage=$(dpkg-query -W -f='${Version}' x11-utils)"
  echo "runs=$runs idle_s=$idle run_s=$run"
  echo "uptime_before=$(uptime)"
} | tee "$out/env.txt"

failed=() names=()
# measure_one NAME START PREP [OPTION...] -- COMMAND...: one program, through measure.sh, with its
# own XDG dirs. START starts the countdown (empty: none); PREP prepares the program's files before
# each launch. Options, each a shell snippet or a name:
#   --then SH         after the start and its screenshot, before the countdown is measured
#   --before-shot SH  after the measured windows, before the screenshot at the end
#   --shot-as SUFFIX  names that screenshot NAME-SUFFIX.png (default: NAME-end.png)
#   --shot-geom G     crops it to G (default: the program's window)
# What the two snippets print goes to NAME-window.log.
measure_one() {
  local name=$1 start=$2 prep=$3 then="" before_shot="" shot_as=end shot_geom=()
  shift 3
  while [[ "$1" != -- ]]; do
    case "$1" in
      --then) then=$2 ;;
      --before-shot) before_shot=$2 ;;
      --shot-as) shot_as=$2 ;;
      --shot-geom) shot_geom=(--shot-geom "$2") ;;
      *) echo "measure_one: unknown option $1" >&2; exit 2 ;;
    esac
    shift 2
  done
  shift
  local home="$out/xdg/$name" window_log="$out/$name-window.log"
  mkdir -p "$home"/{config,data,cache,state}
  # Which programs are connected to the sound server once the measured windows are over.
  local shot_prep="pactl list clients >'$out/$name-sound-clients.txt'"
  [[ -z "$before_shot" ]] || shot_prep+="; { $before_shot; } >>'$window_log' 2>&1"
  local args=(-n "$runs" --idle "$idle" --name "$name" --timeout 30000
    --pre "$prep dunst -config '$out/dunstrc'" --shot "$out/$name-$shot_as.png" --shot-prep "$shot_prep"
    "${shot_geom[@]}")
  if [[ -n "$start" ]]; then
    # A root screenshot a second after the start, outside the measured window, beside the one
    # measure.sh takes at the end: the two together show the countdown moving.
    start+="; sleep 1; import -window root '$out/$name-start.png'"
    [[ -z "$then" ]] || start+="; { $then; } >>'$window_log' 2>&1"
    args+=(--run "$run" --start "$start")
  fi
  names+=("$name")
  echo "== $name"
  # One retry: on a machine shared with other jobs a measurement now and then ends early.
  local attempt code
  for attempt in 1 2; do
    code=0
    XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
      XDG_STATE_HOME="$home/state" "$measure" "${args[@]}" -- "$@" >"$out/$name.log" 2>&1 || code=$?
    # measure.sh goes on measuring when the start fails, but then the countdown was not measured
    # in the state the row is named after.
    if ((code == 0)) && grep -qF 'snippet exited non-zero' "$out/$name.log"; then
      code=1
      [[ ! -f "$window_log" ]] || tail -3 "$window_log"
    fi
    ((code == 0)) && break
    echo "attempt $attempt: measure.sh exited with $code; log:"
    tail -5 "$out/$name.log"
    cp "$out/$name.log" "$out/$name.attempt$attempt.failed"
  done
  ((code == 0)) || failed+=("$name")
  grep -v '^SUMMARY' "$out/$name.log" || true
}

click='xdotool mousemove --window $APP_WIN'
# Kestrow's setup card: Start at (490, 474) of the window, the duration's down arrow at (563, 328);
# the default is 25 minutes, each step 5.
start_25min="$click 490 474 click 1"
# A session under ten minutes shows minutes and seconds, so the time is redrawn every second.
start_5min="for i in 1 2 3 4; do $click 563 328 click 1; sleep 0.3; done; $start_25min"
measure_one kestrow "$start_25min" "" -- "$build/src/kestrow"
measure_one kestrow_5min "$start_5min" "" -- "$build/src/kestrow"
measure_one bare_qt "" "" -- "$build/tools/bench/bench_bare_window"
# gnome-pomodoro's default pomodoro is 25 minutes; a second instance hands --start to the first
# over the session bus.
if ((peers)); then
  measure_one gnome_pomodoro "gnome-pomodoro --start" "" -- gnome-pomodoro
  # ktimer: select the prepared job in the list, then its start button (">").
  measure_one ktimer "$click 150 41 click 1; sleep 0.5; $click 460 195 click 1" \
    "cp '$out/ktimerrc' \"\$XDG_CONFIG_HOME/ktimerrc\";" -- ktimer
fi

# Kestrow again, its window out of sight from just after the start until the measurement ends.
# Minimised: openbox, a small window manager that does not composite, iconifies the window the way
# a desktop's does: asked through WM_CHANGE_STATE, it unmaps the window and sets WM_STATE to Iconic
# and _NET_WM_STATE_HIDDEN, from which Qt takes the window for minimised. A real window manager
# rather than those steps done by hand, so that nothing one does on the way is left out. It is
# started only then, so start-up, memory and rest are measured as in the rows above, with no window
# manager; from the start on it counts as a helper. Before the end screenshot a root screenshot
# shows the screen without the window; then the window is restored for the end screenshot.
# Covered: an ordinary window over the whole screen; Kestrow's stays mapped beneath it. Its end
# screenshot is of the whole screen (measure.sh's Xvfb), where the cover's text shows.
hide="$root/tools/bench/out_of_sight.sh"
measure_minimised() { # NAME START
  measure_one "$1_minimised" "$2" "" --then "'$hide' minimise \$APP_WIN" \
    --before-shot "import -window root '$out/$1_minimised-hidden.png'; '$hide' restore \$APP_WIN" \
    --shot-as restored -- "$build/src/kestrow"
}
measure_covered() { # NAME START
  measure_one "$1_covered" "$2" "" --then "'$hide' cover \$APP_WIN" --before-shot "'$hide' state \$APP_WIN" \
    --shot-geom 1280x800+0+0 -- "$build/src/kestrow"
}
measure_minimised kestrow "$start_25min"
measure_minimised kestrow_5min "$start_5min"
measure_covered kestrow "$start_25min"
measure_covered kestrow_5min "$start_5min"

{
  echo "uptime_after=$(uptime)"
  echo "rows=${names[*]}"
  # The programs connected to the sound server at the end of each row (pactl lists itself too).
  for name in "${names[@]}"; do
    clients=$(sed -n 's/^[[:space:]]*application\.name = "\(.*\)"$/\1/p' "$out/$name-sound-clients.txt" \
      2>/dev/null | grep -vx pactl | paste -sd, -) || true
    echo "sound_clients_$name=${clients:-none}"
  done
} | tee -a "$out/env.txt"

# ---- one table of all figures (Markdown), from measure.sh's key=value lines
python3 - "$out" "$idle" "$run" "${names[@]}" <<'PY' | tee "$out/table.md"
import os, sys
out, idle, run, names = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
def fields(line):
    return dict(kv.split("=", 1) for kv in line.split() if "=" in kv)
print("| program | start-up ms, median (min–max) | RSS MB | PSS MB | PSS with session helpers MB "
      "| idle CPU % | idle wakeups/s | countdown CPU % | countdown wakeups/s "
      "| countdown CPU % with helpers | countdown X server CPU % | machine busy % (idle / countdown) |")
print("|---|---|---|---|---|---|---|---|---|---|---|---|")
for name in names:
    log = os.path.join(out, name + ".log")
    start, mem, rest, running = {}, {}, {}, {}
    for line in open(log):
        if line.startswith("start_ms "): start = fields(line)
        elif line.startswith("mem_5s "): mem = fields(line)
        elif line.startswith(f"idle_{idle}s "): rest = fields(line)
        elif line.startswith(f"running_{run}s "): running = fields(line)
    if not start:
        print(f"| {name} | failed, see {name}.log |" + " |" * 10)
        continue
    mb = lambda d, k: "%.1f" % (int(d[k]) / 1024) if k in d else "—"
    g = lambda d, k: d.get(k, "—")
    print(f"| {name} | {start['median']} ({start['min']}–{start['max']}) | {mb(mem, 'rss_kb')} "
          f"| {mb(mem, 'pss_kb')} | {mb(mem, 'all_pss_kb')} | {g(rest, 'cpu')} | {g(rest, 'wakeups')} "
          f"| {g(running, 'cpu')} | {g(running, 'wakeups')} | {g(running, 'all_cpu')} "
          f"| {g(running, 'xserver_cpu')} | {g(rest, 'machine_busy')} / {g(running, 'machine_busy')} |")
PY
echo "logs, screenshots and table in $out"
((${#failed[@]} == 0)) || { echo "failed: ${failed[*]}" >&2; exit 1; }
