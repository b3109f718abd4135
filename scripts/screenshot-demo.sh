#!/usr/bin/env bash
# Takes docs/screenshots/demo-package.png: the viewer on a fresh home (first run) under Xvfb,
# examples/demo.rcb typed into the start-up file dialog, the third data set chosen and its note
# (on a picture cell) clicked in the outline. Needs build/rowcrate-viewer, xvfb-run, xdotool and
# ImageMagick. The click positions fit the 1366 x 800 screen and the default panel sizes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ "${1:-}" != --inside ]]; then
    exec xvfb-run -a -s "-screen 0 1366x800x24" "$0" --inside
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share
"$root/build/rowcrate-viewer" &
viewer=$!
sleep 4
xdotool windowfocus --sync "$(xdotool search --name '^Open$' | head -1)"
xdotool type --delay 20 "$root/examples/demo.rcb"
xdotool key Return
sleep 3
# No window manager runs, so the first run's maximised state does not show: size it by hand.
for w in $(xdotool search --name '^Rowcrate Viewer$'); do xdotool windowsize "$w" 1366 800; done
sleep 2
xdotool mousemove 408 337 click 1   # tab "Data set 3 (package)"
sleep 1
xdotool mousemove 1243 530 click 1  # outline: Item 1 / Note 1, on the first picture
sleep 1
xdotool mousemove 700 600
sleep 1
import -window root "$root/docs/screenshots/demo-package.png"
kill "$viewer"
