#!/usr/bin/env bash
# The installed tree, as a package or a user install lays it out: every file where the desktop
# looks for it, the desktop entry and the AppStream metadata accepted by their validators and
# agreeing with each other and with the program, the icons the size their folders say, and the
# installed program running on the test display with nothing but the installed tree. The entry's
# actions run the installed command line, which answers as it documents when no Kestrow runs.
#
# Usage: install_layout_test.sh <cmake> <build dir> <built kestrow> <app id> <project version>
#          <session bus configuration>
set -euo pipefail
cmake="$1" build="$2" built="$3" id="$4" version="$5" bus_config="$6"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

work="$(mktemp -d)"
pid="" bus_pid=""
cleanup() {
  if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  if [[ -n "$bus_pid" ]]; then kill "$bus_pid" 2>/dev/null || true; wait "$bus_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# As the Debian package installs it: prefix /usr under a staging root.
DESTDIR="$work/root" "$cmake" --install "$build" --prefix /usr >/dev/null
usr="$work/root/usr"
share="$usr/share"
desktop="$share/applications/$id.desktop"
metainfo="$share/metainfo/$id.metainfo.xml"

sizes=(16 24 32 48 64 128 256 512)
expected=(
  "$usr/bin/kestrow"
  "$desktop"
  "$metainfo"
  "$share/icons/hicolor/scalable/apps/$id.svg"
)
for size in "${sizes[@]}"; do expected+=("$share/icons/hicolor/${size}x${size}/apps/$id.png"); done
for file in "${expected[@]}"; do
  [[ -f "$file" ]] || fail "not installed: ${file#"$work/root"}"
done
# Nothing beyond those: a stray file (a static library, a test) would ship in the package too.
declare -A wanted
for file in "${expected[@]}"; do wanted["$file"]=1; done
while IFS= read -r file; do
  [[ -n "${wanted[$file]:-}" ]] || fail "installed but not expected: ${file#"$work/root"}"
done < <(find "$work/root" -type f -o -type l)
((failures == 0)) || exit 1

[[ -x "$usr/bin/kestrow" ]] || fail "the installed kestrow is not executable"
cmp -s "$built" "$usr/bin/kestrow" || fail "the installed kestrow is not the built program"

# Each PNG is the size its folder names.
for size in "${sizes[@]}"; do
  actual="$(identify -format '%wx%h' "$share/icons/hicolor/${size}x${size}/apps/$id.png")"
  [[ "$actual" == "${size}x${size}" ]] || fail "the ${size}x${size} icon is $actual"
done

validation="$(desktop-file-validate "$desktop" 2>&1)" || fail "desktop-file-validate: $validation"
[[ -z "$validation" ]] || fail "desktop-file-validate has remarks: $validation"
# The whole tree: the metadata, and the desktop entry it launches found where it says.
validation="$(appstreamcli validate-tree --no-net "$work/root" 2>&1)" || fail "appstreamcli validate-tree: $validation"

# The entry, the metadata and the program name the same things.
# value <group> <key>: the key's value in that group of the entry; `entry <key>`: in the main group.
value() {
  awk -v group="[$1]" -v key="$2=" \
    '/^\[/ { inside = ($0 == group) } inside && index($0, key) == 1 { print substr($0, length(key) + 1) }' \
    "$desktop"
}
entry() { value "Desktop Entry" "$1"; }
[[ "$(entry Exec)" == kestrow ]] || fail "Exec is '$(entry Exec)', not the installed kestrow"
[[ "$(entry Icon)" == "$id" ]] || fail "Icon is '$(entry Icon)', not $id"
grep -q "<id>$id</id>" "$metainfo" || fail "the metadata's component id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metadata does not launch $id.desktop"
grep -q '<binary>kestrow</binary>' "$metainfo" || fail "the metadata does not provide the binary kestrow"
# The newest release comes first; a new version needs its entry.
newest="$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | sed -n 1p)"
[[ "$newest" == "$version" ]] || fail "the newest release in the metadata is '$newest', the project is $version"

# The actions docks and launchers offer on the icon's menu, in that order, each running the
# command line.
[[ "$(entry Actions)" == "start;toggle;stop;" ]] || fail "Actions is '$(entry Actions)', not start;toggle;stop;"
declare -A action_exec=([start]="kestrow start" [toggle]="kestrow toggle" [stop]="kestrow stop")
for action in start toggle stop; do
  [[ "$(value "Desktop Action $action" Exec)" == "${action_exec[$action]}" ]] ||
    fail "the action $action runs '$(value "Desktop Action $action" Exec)', not '${action_exec[$action]}'"
  [[ -n "$(value "Desktop Action $action" Name)" ]] || fail "the action $action has no Name"
done

# Run as a launcher runs them, on a session bus where no Kestrow holds the name, the actions that
# open no window exit 3 (Kestrow is not running). `start` would open Kestrow, so it is left out.
dbus-daemon --config-file="$bus_config" --nofork --nopidfile --print-address=1 >"$work/bus" 2>/dev/null &
bus_pid=$!
for _ in $(seq 1 100); do [[ -s "$work/bus" ]] && break; sleep 0.05; done
[[ -s "$work/bus" ]] || { fail "the test's session bus did not start"; exit 1; }
for action in toggle stop; do
  read -ra words <<<"$(value "Desktop Action $action" Exec)"
  status=0
  (cd "$work" && PATH="$usr/bin:$PATH" DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$work/bus")" exec "${words[@]}") \
    >"$work/action.log" 2>&1 || status=$?
  [[ "$status" == 3 ]] || fail "the action $action exited $status, not 3 (not running): $(cat "$work/action.log")"
done
kill "$bus_pid" 2>/dev/null || true
wait "$bus_pid" 2>/dev/null || true
bus_pid=""

# The installed program, started from outside the source and build trees, maps its window; the
# window's class is the one the entry names (how an X11 dock ties the window to the entry), and the
# window has its icon.
: "${KESTROW_TEST_DISPLAY:?the test command starts an X server and names it in KESTROW_TEST_DISPLAY}"
export DISPLAY="$KESTROW_TEST_DISPLAY"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
export XDG_STATE_HOME="$work/state" XDG_DATA_HOME="$work/data"
mkdir -m 700 "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
(cd "$work" && exec "$usr/bin/kestrow") >"$work/kestrow.log" 2>&1 &
pid=$!
window=""
for _ in $(seq 1 100); do
  # Mapped only: Qt's hidden client leader window carries the title and process id too.
  window="$(xdotool search --all --onlyvisible --pid "$pid" --name '^Kestrow$' 2>/dev/null || true)"
  [[ -n "$window" ]] && break
  if ! kill -0 "$pid" 2>/dev/null; then
    fail "the installed program exited: $(cat "$work/kestrow.log")"
    exit 1
  fi
  sleep 0.1
done
if [[ -z "$window" ]]; then fail "the installed program mapped no window within 10 s"; exit 1; fi

class="$(xprop -id "$window" WM_CLASS | sed -n 's/.*= "[^"]*", "\([^"]*\)"$/\1/p')"
[[ "$class" == "$(entry StartupWMClass)" ]] ||
  fail "the window's class is '$class', the entry's StartupWMClass '$(entry StartupWMClass)'"
# The icon comes just after the window's first paint.
for _ in $(seq 1 50); do
  xprop -id "$window" _NET_WM_ICON >"$work/icon.txt" 2>&1 || true
  grep -q 'Icon (' "$work/icon.txt" && break
  sleep 0.1
done
grep -q 'Icon (' "$work/icon.txt" || fail "the window has no icon 5 s after it showed"

((failures == 0)) || exit 1
echo "PASS: installed tree, entry, metadata, icons and the installed program agree"
