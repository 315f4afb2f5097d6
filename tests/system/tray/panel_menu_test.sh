#!/usr/bin/env bash
# The session's icon on a real panel, its menu used as a person uses it: the icon is found on the
# panel's screen, its menu opened with the right button, an entry chosen with the left; the session
# changes and the menu shows its new label the next time it opens.
#   xfce   xfce4-panel with its status tray plugin, which sends a click as a group of events
#          (EventGroup) and asks by group before a menu opens (AboutToShowGroup)
#   lxqt   lxqt-panel with its status notifier plugin, which sends Event and AboutToShow
# Each runs on an X server and a session bus of the test's own, so it shares nothing with the
# other tests. The screen with the menu open stays in SHOTS as <panel>-menu-running.png and
# <panel>-menu-paused.png (and <panel>-failure.png when the test fails).
#
# usage: panel_menu_test.sh PROGRAM BUS_CONFIG xfce|lxqt SHOTS
set -euo pipefail
[[ -n "${KESTROW_TRACE:-}" ]] && set -x
program="$1"
bus_config="$2"
panel="$3"
shots="$4"
system_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
on_screen() { /usr/bin/python3 "$system_dir/tray/panel_screen.py" "$@"; }

# shellcheck source=tests/system/services/own_desktop.sh
source "$system_dir/services/own_desktop.sh"
mkdir -p "$shots"
rm -f "$shots/$panel"-*.png
fail() {
  echo "FAIL ($panel): $*"
  import -window root "$shots/$panel-failure.png" 2>/dev/null && echo "screen at the failure: $shots/$panel-failure.png"
  local log
  for log in "$work"/*.log; do [[ -s "$log" ]] && echo "--- $(basename "$log"):" && tail -n 20 "$log"; done
  exit 1
}

own_display 90
own_bus "$bus_config" || fail "the session bus did not start"
export GSETTINGS_BACKEND=memory

# One panel along the top with the tray alone in it.
case "$panel" in
  xfce)
    channels="$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
    mkdir -p "$channels"
    cat >"$channels/xfce4-panel.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="icon-size" type="uint" value="24"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
XML
    # The panel's settings come from xfconfd, which a bus that starts nothing on demand does not
    # start by itself.
    /usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd >"$work/xfconfd.log" 2>&1 &
    pids+=("$!")
    xfce4-panel --disable-wm-check >"$work/panel.log" 2>&1 &
    pids+=("$!")
    panel_class=xfce4-panel
    ;;
  lxqt)
    mkdir -p "$XDG_CONFIG_HOME/lxqt"
    cat >"$XDG_CONFIG_HOME/lxqt/panel.conf" <<'CONF'
[General]
__userfile__=true
panels=panel1

[panel1]
position=Top
alignment=-1
panelSize=32
iconSize=22
lineCount=1
width=100
width-percent=true
hidable=false
plugins=tray

[tray]
type=statusnotifier
CONF
    lxqt-panel >"$work/panel.log" 2>&1 &
    pids+=("$!")
    panel_class=lxqt-panel
    ;;
  *) fail "no such panel: $panel" ;;
esac

# The panel is up once its tray holds the watcher's name and its window shows.
for _ in $(seq 1 200); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetNameOwner string:org.kde.StatusNotifierWatcher >/dev/null 2>&1 && break
  sleep 0.1
done
panel_place=""
for _ in $(seq 1 200); do
  for window in $(xdotool search --onlyvisible --class "^$panel_class\$" 2>/dev/null || true); do
    eval "$(xdotool getwindowgeometry --shell "$window")"
    ((WIDTH > 200)) && panel_place="${WIDTH}x${HEIGHT}+${X}+${Y}"
  done
  [[ -n "$panel_place" ]] && break
  sleep 0.1
done
[[ -n "$panel_place" ]] || fail "the panel never showed"

# Without sound no bell rings after a skip, so Stop alarm never joins the menu while it is read
# and clicked (it would leave again when the bell's 15 s end, moving the entries under the pointer).
mkdir -p "$XDG_CONFIG_HOME/Kestrow"
printf '[General]\napp_settings="{\\"soundEnabled\\":false}"\n' >"$XDG_CONFIG_HOME/Kestrow/Kestrow.conf"
"$program" >"$work/program.log" 2>&1 &
pid=$!
pids+=("$pid")
for _ in $(seq 1 200); do
  "$program" status >/dev/null 2>&1 && break
  kill -0 "$pid" 2>/dev/null || fail "Kestrow ended"
  sleep 0.1
done
status_is() {
  local said=""
  for _ in $(seq 1 100); do
    said="$("$program" status)" || fail "kestrow status failed"
    [[ "$said" =~ $1 ]] && return 0
    sleep 0.1
  done
  fail "status says '$said', expected /$1/"
}
"$program" start 60 >/dev/null || fail "kestrow start failed"
status_is '^running focus 1/4 '

read -r icon_x icon_y < <(on_screen icon "$panel_place") || fail "no icon in the panel ($panel_place)"

# open_menu <shot>: the menu from the icon; its layout in layout, its entries' "X Y WIDTH" in entries.
open_menu() {
  local menu
  menu="$(on_screen open "$icon_x" "$icon_y" "$shots/$panel-$1")" || fail "the icon's menu did not open"
  layout="$(head -n 1 <<<"$menu")"
  mapfile -t entries < <(tail -n +2 <<<"$menu")
}
# choose <entry number, from 1>
choose() {
  local x y _
  read -r x y _ <<<"${entries[$1 - 1]}"
  on_screen choose "$x" "$y" || fail "entry $1 of the menu could not be chosen"
}

# Show Kestrow, Pause session, Skip phase, Add 5 minutes, -, Stop session, -, Quit: Start focus
# is hidden while no phase waits, Stop alarm while the bell is silent.
open_menu menu-running.png
[[ "$layout" == "entry entry entry entry - entry - entry" ]] || fail "the menu is laid out as '$layout'"
read -r _ _ pause_width <<<"${entries[1]}"
choose 2
status_is '^paused focus 1/'
echo "PASS: Pause session on the $panel menu pauses the session"

open_menu menu-paused.png
[[ "$layout" == "entry entry entry entry - entry - entry" ]] || fail "the paused menu is laid out as '$layout'"
read -r _ _ resume_width <<<"${entries[1]}"
# "Resume session" is the wider label: the panel took the entry's new label.
((resume_width > pause_width)) || fail "the second entry still reads as before (${pause_width} px, now ${resume_width} px)"
choose 2
status_is '^running focus 1/'
echo "PASS: the $panel menu shows Resume session while paused, and it resumes"

open_menu menu-extend.png
choose 4
status_is '^running focus 1/4 (29|30):'
echo "PASS: Add 5 minutes on the $panel menu lengthens the phase"

open_menu menu-skip.png
choose 3
status_is '^running break 2/4 '
echo "PASS: Skip phase on the $panel menu moves on to the break"

open_menu menu-stop.png
[[ "$layout" == "entry entry entry entry - entry - entry" ]] || fail "the menu after the skip is laid out as '$layout'"
choose 5
status_is '^ready$'
echo "PASS: Stop session on the $panel menu ends the session"
