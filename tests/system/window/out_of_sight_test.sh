#!/usr/bin/env bash
# The real program's ring while its window cannot be seen: a plain window mapped over the whole
# screen (there is no compositor on the test X server) stops every repaint of the ring, both its
# glow and the seconds of a five-minute session; taken away, the ring is drawn again at once. The
# window's own pixels are read from the X server, where they stay as last drawn while covered.
set -euo pipefail
program="$1"
test_name=out_of_sight
source "$(dirname "${BASH_SOURCE[0]}")/../screen.sh"

cover_pid=""
trap '[[ -n "$cover_pid" ]] && kill "$cover_pid" 2>/dev/null; stop_program; rm -rf "$work"' EXIT

start_program
"$program" start 5 --skip-breaks || fail "kestrow start 5 was refused"
active_panel
window="$(xdotool search --onlyvisible --pid "$pid" --name '^Kestrow$' | head -1)"
[[ -n "$window" ]] || fail "no window of Kestrow's on the screen"
capture() { import -window "$window" "$work/$1.png"; }

# In sight the seconds and the glow change what the window shows within a second and a half.
capture seen-1
sleep 1.5
capture seen-2
same "$work/seen-1.png" "$work/seen-2.png" && fail "the ring did not change in 1.5 s in sight"

read -r width height < <(xwininfo -root | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
xmessage -geometry "${width}x${height}+0+0" "over Kestrow" >/dev/null 2>&1 &
cover_pid=$!
for _ in $(seq 1 50); do
  xwininfo -name xmessage 2>/dev/null | grep -q 'IsViewable' && break
  sleep 0.1
done
# A moment for the last frame before the cover to land.
sleep 0.8
capture covered-1
sleep 2.5
capture covered-2
same "$work/covered-1.png" "$work/covered-2.png" ||
  fail "the ring was drawn again while covered ($(compare -metric AE "$work/covered-1.png" "$work/covered-2.png" null: 2>&1 || true) pixels changed)"
echo "PASS: covered, the ring draws nothing for 2.5 s of a running session"

kill "$cover_pid"
wait "$cover_pid" 2>/dev/null || true
cover_pid=""
sleep 0.4
capture uncovered
same "$work/covered-2.png" "$work/uncovered.png" && fail "uncovered, the ring was not drawn again"
echo "PASS: seen again, the ring is drawn at once"
