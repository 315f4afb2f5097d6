#!/usr/bin/env bash
# The save-file dialog (the history's export) and the open-file dialog (a bell of one's own)
# through the real xdg-desktop-portal, on an X server and a session bus of the test's own (so no
# other test's windows or names are in the way):
# - with its GTK back-end, the dialog opens in the folder asked for with the name asked for, stands
#   over the asking window (the "x11:" handle reached it), and answers Return with that file and
#   Escape with a cancel; its open dialog, over the window too, answers a typed path and Return
#   with that file and Escape with a cancel;
# - with no back-end, the frontend offers no file chooser, and the call says so at once (Kestrow
#   then shows its own dialog);
# - with no portal on the bus, the same.
set -euo pipefail
[[ -n "${KESTROW_TRACE:-}" ]] && set -x
probe="$1"
bus_config="$2"

# shellcheck source=tests/system/services/own_desktop.sh
source "$(dirname "${BASH_SOURCE[0]}")/../services/own_desktop.sh"
fail() {
  echo "FAIL: $*"
  for log in "$work"/*.log; do [[ -s "$log" ]] && { echo "--- $log"; tail -n 20 "$log"; }; done
  exit 1
}
own_display 150
own_bus "$bus_config" || fail "the session bus did not start"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -m 700 "$HOME"
# The GTK back-end serves the desktops its portal file names; no accessibility bus is wanted.
export XDG_CURRENT_DESKTOP=GNOME NO_AT_BRIDGE=1 GTK_A11Y=none
folder="$work/home/Documents"
mkdir -p "$folder"

# Waits until name $1 has an owner on the test bus.
wait_for_name() {
  for _ in $(seq 1 200); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true' && return 0
    sleep 0.05
  done
  return 1
}

# Starts the probe and waits for its first line, the window handle it passes.
# (Emptied here first: the probe's own redirection truncates the file only once it has started,
# and the wait below would meanwhile read the line the previous probe left.)
start_probe() {
  : >"$work/probe.out"
  "$probe" "$folder" "$1" >>"$work/probe.out" 2>"$work/probe.log" &
  probe_pid=$!
  pids+=("$probe_pid")
  for _ in $(seq 1 200); do grep -q '^window ' "$work/probe.out" 2>/dev/null && return 0; sleep 0.05; done
  fail "the probe shows no window"
}
# The probe's answer line, once it has left.
probe_answer() {
  for _ in $(seq 1 400); do kill -0 "$probe_pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$probe_pid" 2>/dev/null && fail "the probe is still waiting for an answer"
  sed -n 2p "$work/probe.out"
}

# No portal on the bus at all.
start_probe "none.csv"
answer="$(probe_answer)"
[[ "$answer" == "unavailable org.freedesktop.DBus.Error.ServiceUnknown"* ]] || fail "no portal: $answer"

# The frontend with no back-end: it has no file chooser to offer.
mkdir "$work/no-portals"
XDG_DESKTOP_PORTAL_DIR="$work/no-portals" /usr/libexec/xdg-desktop-portal --replace >"$work/frontend-alone.log" 2>&1 &
frontend=$!
pids+=("$frontend")
wait_for_name org.freedesktop.portal.Desktop || fail "the frontend took no name"
start_probe "alone.csv"
answer="$(probe_answer)"
[[ "$answer" == "unavailable org.freedesktop.DBus.Error.Unknown"* ]] || fail "frontend without back-end: $answer"
kill "$frontend"
wait "$frontend" 2>/dev/null || true

# The frontend with the GTK back-end.
/usr/libexec/xdg-desktop-portal-gtk --replace >"$work/gtk.log" 2>&1 &
pids+=("$!")
wait_for_name org.freedesktop.impl.portal.desktop.gtk || fail "the GTK back-end took no name"
/usr/libexec/xdg-desktop-portal --replace >"$work/frontend.log" 2>&1 &
pids+=("$!")
wait_for_name org.freedesktop.portal.Desktop || fail "the frontend took no name"

# The dialog the portal shows, once it is mapped; titled $1 (by default the export's).
portal_dialog() {
  local window title="${1:-Export history}"
  for _ in $(seq 1 400); do
    window="$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1 || true)"
    [[ -n "$window" ]] && { echo "$window"; return 0; }
    sleep 0.05
  done
  return 1
}
# The name field of the dialog holds the name asked for once it shows; GTK takes keys sent to
# the dialog's window without a window manager to give it the focus.
for case in "Return chosen" "Escape cancelled"; do
  read -r key expected <<<"$case"
  start_probe "kestrow-history-$key.csv"
  handle="$(sed -n 1p "$work/probe.out")"
  [[ "$handle" =~ ^window\ x11:[0-9a-f]+$ ]] || fail "the probe passed no X11 handle: $handle"
  dialog="$(portal_dialog)" || fail "the portal shows no dialog ($key)"
  over="$(xprop -id "$dialog" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p')"
  [[ "$(printf '%x' "$over")" == "${handle#window x11:}" ]] ||
    fail "the dialog stands over window $over, not over the probe's ${handle#window x11:}"
  xdotool key --window "$dialog" "$key"
  answer="$(probe_answer)"
  if [[ "$expected" == chosen ]]; then
    [[ "$answer" == "chosen $folder/kestrow-history-$key.csv" ]] || fail "Return: $answer"
  else
    [[ "$answer" == "cancelled" ]] || fail "Escape: $answer"
  fi
done

# Opening a file: the dialog stands over the window; a path typed into it and Return choose that
# file, Escape chooses none. The GTK dialog may still be settling in (reading its folder) when it
# maps, and then loses keys, or the start of a typed path: Escape is sent again until the dialog
# has gone, and a path that came out short (the dialog then answers with something else, or waits)
# is asked for again with a new dialog, up to three times.
printf 'RIFF' >"$folder/own bell.wav"
open_dialog() {
  start_probe --open
  handle="$(sed -n 1p "$work/probe.out")"
  dialog="$(portal_dialog 'Choose a bell')" || fail "the portal shows no open dialog"
  over="$(xprop -id "$dialog" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p')"
  [[ "$(printf '%x' "$over")" == "${handle#window x11:}" ]] ||
    fail "the open dialog stands over window $over, not over the probe's ${handle#window x11:}"
}
# Waits up to $1 tenths of a second for the probe to leave; true when it has.
probe_left() {
  for _ in $(seq 1 "$1"); do kill -0 "$probe_pid" 2>/dev/null || return 0; sleep 0.1; done
  return 1
}
answer=""
for _ in 1 2 3; do
  open_dialog
  # Ctrl+L opens the dialog's location field, which takes the path. GTK may have put a new
  # window of the dialog's in place of the first one meanwhile: the keys go to the one showing.
  sleep 0.5
  dialog="$(portal_dialog 'Choose a bell')" || true
  xdotool key --window "$dialog" ctrl+l 2>/dev/null || true
  sleep 0.2
  xdotool type --window "$dialog" --delay 10 "$folder/own bell.wav" 2>/dev/null || true
  sleep 0.3
  xdotool key --window "$dialog" Return 2>/dev/null || true
  if probe_left 100; then
    answer="$(sed -n 2p "$work/probe.out")"
    [[ "$answer" == "chosen $folder/own bell.wav" ]] && break
  else
    kill "$probe_pid" 2>/dev/null || true
    wait "$probe_pid" 2>/dev/null || true
    answer="no answer"
  fi
  echo "open, Return: $answer; asked again" >&2
done
[[ "$answer" == "chosen $folder/own bell.wav" ]] || fail "open, Return: $answer"
open_dialog
for _ in $(seq 1 20); do
  dialog="$(portal_dialog 'Choose a bell')" || true
  xdotool key --window "$dialog" Escape 2>/dev/null || true
  probe_left 10 && break
done
answer="$(probe_answer)"
[[ "$answer" == "cancelled" ]] || fail "open, Escape: $answer"
echo "PASS"
