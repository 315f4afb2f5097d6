#!/usr/bin/env bash
# Regenerates Kestrow's own bells in assets/audio/, each a short mono MP3 that loops without a
# click (it has decayed and is faded to exactly zero before its end):
#
#   transition_bell  the default (below); the copy in the tree is kept as it is (see the end of
#                    this paragraph), so it is written only when named
#   bright_chime     three quick strikes rising C6-E6-G6, in the partials of a struck metal bar
#   wood_knock       two dry knocks a little apart, the second a step higher, as on a wood block
#   alarm_beeps      four short beeps at 1760 Hz, then a rest, as an alarm clock beeps
#
# The three that came with the choice of bells are made to be heard at a low volume: each starts
# at once (full level within a few milliseconds of its first sound, after a fade-in of at most
# 2 ms, so no hard edge) and keeps most of its energy between 500 and 3000 Hz, where hearing is
# keenest; the script prints each one's share in that band and its onset, and fails if the share
# falls below 70 %.
#
# The transition bell: two soft strikes a major third apart (E5, then C5 a second later), each a
# sum of decaying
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
# Needs awk, sox and lame (all Debian packages). Usage:
#   tools/make_bell.sh [output.mp3]        the transition bell
#   tools/make_bell.sh NAME [output.mp3]   one bell by name (into assets/audio/NAME.mp3)
#   tools/make_bell.sh new                 the three bells that came with the choice
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
rate=44100

# Each writes one loop of its bell as sox's text samples (time, value) to stdout.
transition_bell() {
  local length=4.0   # seconds in one loop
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
}'
}

# Struck strikes of decaying partials, the shape the bells below share: STRIKES are "onset pitch
# level" triples, PARTIALS "ratio amplitude t60" triples; ATTACK the fade-in, FADE the fade-out at
# the loop's end, DETUNE whether each partial is doubled a little sharp so that it beats.
strikes() {
  local length="$1" attack="$2" fade="$3" detune="$4" strikes="$5" partials="$6"
  awk -v rate="$rate" -v length_s="$length" -v attack="$attack" -v fadeOut="$fade" -v detune="$detune" \
      -v strikeList="$strikes" -v partialList="$partials" 'BEGIN {
  pi = 3.14159265358979
  ns = split(strikeList, sv, " ") / 3
  for (s = 1; s <= ns; s++) { onset[s] = sv[3 * s - 2]; pitch[s] = sv[3 * s - 1]; level[s] = sv[3 * s] }
  n = split(partialList, pv, " ") / 3
  for (k = 1; k <= n; k++) { ratio[k] = pv[3 * k - 2]; amp[k] = pv[3 * k - 1]; t60[k] = pv[3 * k] }
  total = int(length_s * rate)
  printf "; Sample Rate %d\n; Channels 1\n", rate
  for (i = 0; i < total; i++) {
    t = i / rate
    y = 0
    for (s = 1; s <= ns; s++) {
      u = t - onset[s]
      if (u < 0) continue
      env = (u < attack) ? 0.5 - 0.5 * cos(pi * u / attack) : 1
      for (k = 1; k <= n; k++) {
        d = exp(-6.9078 * u / t60[k])
        if (d < 1e-5) continue
        f = pitch[s] * ratio[k]
        if (detune) v = 0.5 * (sin(2 * pi * f * u) + sin(2 * pi * f * 1.0012 * u + 0.7))
        else v = sin(2 * pi * f * u)
        y += level[s] * amp[k] * d * env * v
      }
    }
    r = length_s - t
    if (r < fadeOut) y *= 0.5 - 0.5 * cos(pi * r / fadeOut)
    if (i == total - 1) y = 0
    printf "%.6f %.8f\n", t, y * 0.25
  }
}'
}

bright_chime() {
  # C6, E6, G6, 160 ms apart; a free bar's partials (1, 2.756, 5.404) die away faster the higher.
  strikes 2.4 0.002 0.3 1 "0.0 1046.50 1.0  0.16 1318.51 0.9  0.32 1567.98 0.85" \
    "1.0 1.0 1.3  2.756 0.30 0.6  5.404 0.08 0.25"
}

wood_knock() {
  # A wood block's few modes, gone within a quarter of a second; the second knock a tone higher.
  strikes 1.6 0.0008 0.2 0 "0.0 820 1.0  0.24 918 0.9" "1.0 1.0 0.16  2.39 0.5 0.09  3.6 0.25 0.06"
}

alarm_beeps() {
  local length=1.3
  awk -v rate="$rate" -v length_s="$length" 'BEGIN {
  pi = 3.14159265358979
  beeps = 4; gap = 0.15; beep = 0.08; edge = 0.002
  total = int(length_s * rate)
  printf "; Sample Rate %d\n; Channels 1\n", rate
  for (i = 0; i < total; i++) {
    t = i / rate
    y = 0
    b = int(t / gap)
    u = t - b * gap
    if (b < beeps && u < beep) {
      env = 1
      if (u < edge) env = 0.5 - 0.5 * cos(pi * u / edge)
      if (beep - u < edge) env = 0.5 - 0.5 * cos(pi * (beep - u) / edge)
      y = env * (sin(2 * pi * 1760 * u) + 0.25 * sin(2 * pi * 3520 * u))
    }
    if (i == total - 1) y = 0
    printf "%.6f %.8f\n", t, y * 0.25
  }
}'
}

# Encodes the samples in $1 as the mono MP3 $2, its decoded peak at -1 dBFS.
encode() {
  local samples="$1" output="$2"
  # MP3 encoding moves the peak a little (its low-pass filter trims the highest partials), so
  # encode once, measure the decoded peak, and correct the gain before the final encoding.
  sox -R "$samples" -b 16 "$work/bell.wav" gain -n -1
  lame --quiet -m m -b 128 -q 0 "$work/bell.wav" "$work/first.mp3"
  lame --quiet --decode "$work/first.mp3" "$work/first.wav"
  local peak correction
  peak="$(sox -R "$work/first.wav" -n stats 2>&1 | awk '/^Pk lev dB/ { print $4 }')"
  correction="$(awk -v peak="$peak" 'BEGIN { printf "%.3f", -1 - peak }')"
  sox -R "$samples" -b 16 "$work/bell.wav" gain -n -1 gain "$correction"
  lame --quiet -m m -b 128 -q 0 "$work/bell.wav" "$output"
}

# Prints the share of the decoded bell's energy between 500 and 3000 Hz and how long it takes from
# its first sound to half its peak; fails when the share is below $2 %.
legibility() {
  local bell="$1" least="$2"
  lame --quiet --decode "$bell" "$work/check.wav"
  local all band
  all="$(sox "$work/check.wav" -n stat 2>&1 | awk '/^RMS +amplitude/ { print $3 }')"
  band="$(sox "$work/check.wav" -n sinc 500-3000 stat 2>&1 | awk '/^RMS +amplitude/ { print $3 }')"
  sox "$work/check.wav" "$work/check.dat"
  awk -v all="$all" -v band="$band" -v least="$least" -v name="$(basename "$bell")" '
    !/^;/ { t[n] = $1; y[n] = ($2 < 0 ? -$2 : $2); if (y[n] > peak) peak = y[n]; n++ }
    END {
      for (i = 0; i < n && y[i] < 0.01 * peak; i++) {}
      for (j = i; j < n && y[j] < 0.5 * peak; j++) {}
      share = 100 * (band / all) ^ 2
      printf "%s: %.0f %% of its energy in 500-3000 Hz; half its peak %.1f ms after its first sound\n",
        name, share, 1000 * (t[j] - t[i])
      exit share < least
    }' "$work/check.dat"
}

make_one() {
  local name="$1" output="$2"
  case "$name" in
    transition_bell | bright_chime | wood_knock | alarm_beeps) ;;
    *) echo "make_bell.sh: no bell is named $name" >&2; exit 2 ;;
  esac
  "$name" > "$work/bell.dat"
  encode "$work/bell.dat" "$output"
  echo "wrote $output"
  if [[ "$name" != transition_bell ]]; then legibility "$output" 70; fi
}

case "${1:-}" in
  "" | *.mp3) make_one transition_bell "${1:-$root/assets/audio/transition_bell.mp3}" ;;
  new) for name in bright_chime wood_knock alarm_beeps; do make_one "$name" "$root/assets/audio/$name.mp3"; done ;;
  *) make_one "$1" "${2:-$root/assets/audio/$1.mp3}" ;;
esac
