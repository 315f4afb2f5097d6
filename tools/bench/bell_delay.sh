#!/usr/bin/env bash
# Measures how soon the bell is heard after the tick that ends a phase, over 20 phase changes:
# starts the test command's PulseAudio server with its null sink, then runs bell_delay_bench
# (tools/bench/bell_delay.cpp, built with the tests), first with Kestrow's own bell and then with
# a person's own sound file in each of the four formats (WAV, FLAC, Ogg Vorbis, MP3), made here
# from the transition bell with sox and lame. Prints each delay, the median and the worst of each.
#
# Usage: tools/bench/bell_delay.sh [FILE ...]   (after ./test.sh or a build of the tests; files
# given by their absolute paths ring in place of the four made here)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${KESTROW_BUILD_DIR:-$root/build}"
# shellcheck source=../../tests/system/services/lib.sh
source "$root/tests/system/services/lib.sh"
start_services 30-pulseaudio.sh
files=("$@")
if ((${#files[@]} == 0)); then
  work="$(mktemp -d)"
  service_dirs+=("$work")
  lame --quiet --decode "$root/assets/audio/transition_bell.mp3" "$work/bell.wav"
  sox "$work/bell.wav" "$work/bell.flac"
  sox "$work/bell.wav" "$work/bell.ogg"
  lame --quiet -b 192 "$work/bell.wav" "$work/bell.mp3"
  files=("$work/bell.wav" "$work/bell.flac" "$work/bell.ogg" "$work/bell.mp3")
fi
"$build/tests/system/bell_delay_bench"
for file in "${files[@]}"; do
  KESTROW_BELL_FILE="$file" "$build/tests/system/bell_delay_bench"
done
