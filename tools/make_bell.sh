#!/usr/bin/env bash
# Regenerates the transition bell, assets/audio/transition_bell.mp3.
#
# Two soft strikes a major third apart (E5, then C5 a second later), each a sum of decaying
# partials in the proportions of a tuned bell (hum an octave below, minor-third tierce, fifth,
# octave), every partial doubled with a slight detune so that it beats gently instead of sounding
# like a test tone. Each strike fades in over 4 ms, so there is no hard edge, and the whole loop
# has decayed to silence and is faded to exactly zero before its end, so the player's jump from
# the end back to the start joins silence to silence: no click, whatever gap the player leaves.
# Normalised to a peak of -1 dBFS, then encoded as mono MP3.
#
# sox dithers the samples it rounds to 16 bits with noise, and without -R that noise differs from
# run to run, and with it every byte of the MP3 after its header. With -R it is seeded the same
# each time, so two runs write the same file and a checksum tells whether the bell in the tree is
# what the script makes. (The one in the tree was written before that, by an unseeded run: what
# it was encoded from differs from a run now in that noise alone.)
#
# Needs awk, sox and lame (all Debian packages). Usage: tools/make_bell.sh [output.mp3]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
output="${1:-$root/assets/audio/transition_bell.mp3}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

rate=44100
length=4.0   # seconds in one loop
awk -v rate="$rate" -v length_s="$length" 'BEGIN {
  pi = 3.14159265358979
  # ratio to the strike pitch, relative amplitude, seconds to fall by 60 dB
  n = split("0.5 1.0 1.19 1.5 2.0 2.52 3.0", ratio, " ")
  split("0.45 1.0 0.22 0.16 0.28 0.06 0.035", amp, " ")
  split("3.0 2.6 1.8 1.4 1.1 0.7 0.5", t60, " ")
  strikes = 2
  split("659.26 523.25", pitch, " ")   # E5, C5
  split("0.0 1.0", onset, " ")
  split("1.0 0.85", level, " ")
  attack = 0.004
  fadeOut = 0.35
  total = int(length_s * rate)
  printf "; Sample Rate %d\n; Channels 1\n", rate
  for (i = 0; i < total; i++) {
    t = i / rate
    y = 0
    for (s = 1; s <= strikes; s++) {
      u = t - onset[s]
      if (u < 0) continue
      env = (u < attack) ? 0.5 - 0.5 * cos(pi * u / attack) : 1
      for (k = 1; k <= n; k++) {
        d = exp(-6.9078 * u / t60[k])
        if (d < 1e-5) continue
        f = pitch[s] * ratio[k]
        y += level[s] * amp[k] * d * env * 0.5 * (sin(2 * pi * f * u) + sin(2 * pi * f * 1.0012 * u + 0.7))
      }
    }
    r = length_s - t
    if (r < fadeOut) y *= 0.5 - 0.5 * cos(pi * r / fadeOut)
    if (i == total - 1) y = 0
    printf "%.6f %.8f\n", t, y * 0.25
  }
}' > "$work/bell.dat"

# MP3 encoding moves the peak a little (its low-pass filter trims the highest partials), so encode
# once, measure the decoded peak, and correct the gain before the final encoding.
sox -R "$work/bell.dat" -b 16 "$work/bell.wav" gain -n -1
lame --quiet -m m -b 128 -q 0 "$work/bell.wav" "$work/first.mp3"
lame --quiet --decode "$work/first.mp3" "$work/first.wav"
peak="$(sox -R "$work/first.wav" -n stats 2>&1 | awk '/^Pk lev dB/ { print $4 }')"
correction="$(awk -v peak="$peak" 'BEGIN { printf "%.3f", -1 - peak }')"
sox -R "$work/bell.dat" -b 16 "$work/bell.wav" gain -n -1 gain "$correction"
lame --quiet -m m -b 128 -q 0 "$work/bell.wav" "$output"
echo "wrote $output"
