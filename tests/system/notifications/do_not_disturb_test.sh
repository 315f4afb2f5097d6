#!/usr/bin/env bash
# "Do not disturb while I focus" on the real program:
# - GNOME: GSettings' `show-banners` (in GSettings' keyfile back-end, read by the gsettings tool)
#   is off while a focus phase is current and back on at a break and as Kestrow quits; after
#   kill -9 it stays off, noted beside the session, and the next start puts it back and removes
#   the note; with the preference off nothing is touched.
# - KDE Plasma: a notification server of the test's own that holds notifications back as Plasma's
#   does (plasma_notification_server.py) gets Inhibit from Kestrow during focus and UnInhibit at a
#   stop; it needs no note, since the server drops the hold of a holder that leaves.
# Each on a session bus of its own, with Kestrow on Qt's offscreen platform.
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
open_kestrow() {
  "$program" 2>>"$work/kestrow.err" &
  kestrow=$!
  pids+=("$kestrow")
  for _ in $(seq 1 300); do
    "$program" status >/dev/null 2>&1 && return 0
    kill -0 "$kestrow" 2>/dev/null || fail "Kestrow ended at start"
    sleep 0.1
  done
  fail "Kestrow did not come up on the bus"
}
quit_kestrow() {
  kill -"${1:-TERM}" "$kestrow"
  for _ in $(seq 1 100); do kill -0 "$kestrow" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$kestrow" 2>/dev/null && fail "Kestrow did not end"
  wait "$kestrow" 2>/dev/null || true
}
kestrow() { "$program" "$@" >/dev/null 2>>"$work/kestrow.err" || fail "kestrow $* failed"; }
# while_focusing true|false: the stored preference, as the preferences page writes it.
while_focusing() {
  mkdir -p "$XDG_CONFIG_HOME/Kestrow"
  printf '[General]\nkestrow_preferences="{\\"doNotDisturb\\":{\\"whileFocusing\\":%s}}"\n' "$1" \
    >"$XDG_CONFIG_HOME/Kestrow/Kestrow.conf"
}

# --- GNOME --------------------------------------------------------------------------------------
own_bus "$bus_config" "$work/gnome" || fail "the session bus did not start"
export XDG_CURRENT_DESKTOP=GNOME GSETTINGS_BACKEND=keyfile
note="$XDG_STATE_HOME/Kestrow/notifications-held"
banners_are() { [[ "$(gsettings get org.gnome.desktop.notifications show-banners)" == "$1" ]]; }
banners_are true || fail "GNOME's banners are not on to begin with"

while_focusing false
open_kestrow
kestrow start 50
expect_status '^running focus 1/'
sleep 1
banners_are true || fail "with the preference off, the banners were turned off"
[[ ! -e "$note" ]] || fail "with the preference off, a note was written"
quit_kestrow
echo "PASS: with the preference off nothing is touched"

while_focusing true
open_kestrow
expect_status '^running focus 1/'
eventually "the banners stayed on during focus" banners_are false
grep -q 'show-banners true' "$note" || fail "what to put back was not noted: $(cat "$note" 2>&1)"
kestrow skip
expect_status '^running break 2/'
eventually "the banners did not come back at the break" banners_are true
[[ ! -e "$note" ]] || fail "the note stayed after the banners were put back"
kestrow skip
expect_status '^running focus 3/'
eventually "the banners stayed on in the next focus phase" banners_are false
quit_kestrow
banners_are true || fail "the banners were not put back as Kestrow quit"
[[ ! -e "$note" ]] || fail "the note stayed after Kestrow quit"
echo "PASS: the banners are off while a focus phase is current, back at a break and at quit"

open_kestrow
eventually "the banners stayed on in the focus phase taken up" banners_are false
quit_kestrow KILL
banners_are false || fail "the banners came back by themselves"
[[ -s "$note" ]] || fail "nothing was noted to put back after kill -9"
while_focusing false
open_kestrow
expect_status '^running focus 3/'
eventually "the next start did not put the banners back" banners_are true
[[ ! -e "$note" ]] || fail "the note stayed after the next start put it back"
quit_kestrow
echo "PASS: after kill -9 the next start puts the banners back and removes the note"
own_desktop_stop
unset XDG_CURRENT_DESKTOP GSETTINGS_BACKEND

# --- KDE Plasma ---------------------------------------------------------------------------------
own_bus "$bus_config" "$work/plasma" || fail "the session bus did not start"
note="$XDG_STATE_HOME/Kestrow/notifications-held"
mkfifo "$work/plasma.in"
/usr/bin/python3 "$here/plasma_notification_server.py" <"$work/plasma.in" >"$work/plasma.log" 2>&1 &
pids+=("$!")
exec 3>"$work/plasma.in"
eventually "the notification server did not start" grep -q '^ready$' "$work/plasma.log"
held_as() { grep -Eq "$1" "$work/plasma.log"; }

while_focusing true
open_kestrow
kestrow start 50
eventually "no Inhibit came during focus" held_as '^inhibit io\.github\.kestrow\.Kestrow 1$'
[[ ! -e "$note" ]] || fail "a note was written for a hold the server ends by itself"
kestrow stop
eventually "the hold was not given back at the stop" held_as '^uninhibit 1$'
kestrow start 50
eventually "no Inhibit came in the next session" held_as '^inhibit io\.github\.kestrow\.Kestrow 2$'
quit_kestrow
eventually "the hold was not given back as Kestrow quit" held_as '^(uninhibit|dropped) 2$'
echo "PASS: Plasma's server holds notifications back during focus and gets the hold back"
exec 3>&-
