#!/usr/bin/env bash
# The window buttons where the desktop puts them, with the real program on the test X server and
# session bus: at the top right with no setting; where the settings portal's GNOME button-layout
# says, and again when it changes while Kestrow runs; where KDE's kwinrc says on KDE Plasma.
# Buttons are found as a screen reader finds them (../atspi.py), so their places are the ones drawn.
set -euo pipefail
program="$1"
test_name=button-layout
# The program on the test desktop, finding controls, screenshots of them, and the pages.
source "$(dirname "${BASH_SOURCE[0]}")/../screen.sh"

portal_pid=""
stop_portal() {
  if [[ -n "$portal_pid" ]]; then kill "$portal_pid" 2>/dev/null || true; wait "$portal_pid" 2>/dev/null || true; fi
  portal_pid=""
}
trap 'stop_program; stop_portal; rm -rf "$work"' EXIT
# Nothing of the desktop this runs on: not its name, not its system-wide settings.
unset XDG_CURRENT_DESKTOP
export XDG_CONFIG_DIRS="$work/system-config"

# A settings portal on the bus answering button-layout with $1. The bus is shared, so this test
# runs alone (RUN_SERIAL) and takes the portal away again before it ends.
start_portal() {
  printf '%s\n' "$1" >"$work/button-layout"
  /usr/bin/python3 "$system_dir/window/fake_settings_portal.py" "$work/button-layout" &
  portal_pid=$!
  for _ in $(seq 1 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.GetNameOwner string:org.freedesktop.portal.Desktop >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "the settings portal did not come on the bus"
}

# The buttons as they show, in screen order: "Close Minimize | Maximize" (left | right of the
# window's middle); a button that does not show is not named.
layout_now() {
  local window wx ww entries=() name place w x
  window="$(/usr/bin/python3 "$system_dir/atspi.py" --pid "$pid" --timeout 5 extents 'filler:Kestrow')" || return 1
  ww="${window%%x*}"
  wx="$(cut -d+ -f2 <<<"$window")"
  for name in Minimize 'Maximize' Close; do
    place="$(/usr/bin/python3 "$system_dir/atspi.py" --pid "$pid" --timeout 0.2 extents "push button:$name" \
      2>/dev/null)" || continue
    w="${place%%x*}"
    x="$(cut -d+ -f2 <<<"$place")"
    entries+=("$x $((x + w / 2 < wx + ww / 2 ? 0 : 1)) $name")
  done
  printf '%s\n' "${entries[@]}" | sort -n | awk '
    { if ($2 == 1 && !bar) { line = line (line == "" ? "|" : " |"); bar = 1 }
      line = line (line == "" ? "" : " ") $3 }
    END { if (!bar) line = line (line == "" ? "|" : " |"); print line }'
}

# expect <case> <layout as layout_now prints it>: holds within 10 s (a portal's answer may come
# after the first frame).
expect() {
  local name="$1" wanted="$2" seen=""
  for _ in $(seq 1 20); do
    seen="$(layout_now || true)"
    [[ "$seen" == "$wanted" ]] && echo "PASS: $name: $wanted" && return 0
    sleep 0.5
  done
  fail "$name: the window buttons show as '$seen', expected '$wanted'"
}

start_program
expect "no setting: top right" "| Minimize Maximize Close"
stop_program

start_portal 'close,minimize,maximize:'
start_program
expect "GNOME, all at the left" "Close Minimize Maximize |"
printf '%s\n' 'appmenu:close' >"$work/button-layout"
kill -USR1 "$portal_pid"
expect "GNOME, changed while running to close alone" "| Close"
stop_program
stop_portal

mkdir -p "$XDG_CONFIG_HOME"
printf '[org.kde.kdecoration2]\nButtonsOnLeft=X\nButtonsOnRight=IA\n' >"$XDG_CONFIG_HOME/kwinrc"
XDG_CURRENT_DESKTOP=KDE start_program
expect "KDE, close at the left" "Close | Minimize Maximize"
stop_program
