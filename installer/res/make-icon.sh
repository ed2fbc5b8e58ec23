#!/usr/bin/env bash
# Draws the mascot's front face (the program's picture) and writes it as a
# 256 x 256 icon. Run by hand when the picture changes; mibbin.ico is
# committed so the build needs no image tools.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 256x256 xc:none \
  -fill '#B7BCFF' -draw 'roundrectangle 0,0 255,255 48,48' \
  -fill '#101113' -draw 'polygon 52,118 70,38 122,86' -draw 'polygon 204,118 186,38 134,86' \
  -draw 'ellipse 128,146 84,72 0,360' \
  -fill '#B7BCFF' -draw 'ellipse 98,136 13,16 0,360' -draw 'ellipse 158,136 13,16 0,360' \
  -fill '#F0F0F4' -draw 'polygon 120,166 136,166 128,176' \
  PNG32:mibbin-256.png
convert mibbin-256.png -define icon:auto-resize=256 mibbin.ico
rm -f mibbin-256.png
