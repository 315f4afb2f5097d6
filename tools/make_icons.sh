#!/usr/bin/env bash
# Renders the application icon, assets/icons/io.github.kestrow.Kestrow.svg, to the PNG sizes the
# desktop's icon theme looks up (assets/icons/<N>x<N>/io.github.kestrow.Kestrow.png). The PNGs are
# committed, so a normal build needs no SVG renderer; run this again after changing the SVG.
#
# Needs rsvg-convert (Debian package librsvg2-bin). Usage: tools/make_icons.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
icons="$root/assets/icons"
name=io.github.kestrow.Kestrow

for size in 16 24 32 48 64 128 256 512; do
  mkdir -p "$icons/${size}x${size}"
  rsvg-convert --width "$size" --height "$size" --format png \
    --output "$icons/${size}x${size}/$name.png" "$icons/$name.svg"
  echo "wrote $icons/${size}x${size}/$name.png"
done
