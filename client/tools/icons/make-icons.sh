#!/usr/bin/env bash
# Renders the SVG drawings of this folder into the PNG images under client/static/img.
# Tab icons come in two colours: plain and selected.
set -euo pipefail
cd "$(dirname "$0")"
out=../../static/img
mkdir -p "$out"
render() {  # svg-file colour size output
  sed "s/COLOUR/$2/g" "$1" >/tmp/icon.svg
  convert -background none -density 400 /tmp/icon.svg -resize "$3x$3" -strip "$out/$4"
}
for tab in home:home:homeSelected g:g:gS sir:sir:sirs re:re:reS mine:mine:mineSelected; do
  IFS=: read -r svg plain selected <<<"$tab"
  render "tab-$svg.svg" '#5f616c' 81 "$plain.png"
  render "tab-$svg.svg" '#f13030' 81 "$selected.png"
done
render avatar.svg '#c9cfdb' 132 tou.png
render logo.svg '#1a6df8' 192 Klogo.png
