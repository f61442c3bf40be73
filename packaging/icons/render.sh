#!/usr/bin/env bash
# Renders the PNG sizes of the application icon from its SVG (rsvg-convert, Debian's
# librsvg2-bin). The PNGs are committed; run this after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")"

icon=io.github.tidewell.Tidewell
for size in 16 32 48 64 128 256; do
    mkdir -p "${size}x${size}"
    rsvg-convert --width "$size" --height "$size" "$icon.svg" --output "${size}x${size}/$icon.png"
done
