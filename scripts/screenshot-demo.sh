#!/usr/bin/env bash
# Takes docs/screenshots/query-window.png and docs/screenshots/demo-package.png from the built
# viewer: a fresh HOME/XDG folders (first run) under Xvfb, examples/demo.rcb copied into a
# neutral folder (/tmp/packages, so no build or work-tree path shows in the window's file-name
# box) and typed into the start-up file dialog.
#   query-window.png: the package as it opens, the first data set (customers) in view.
#   demo-package.png: the third data set chosen and its note (on a picture cell) clicked in the
#                     outline.
# Needs a built viewer (build/release, else build/relwithdebinfo; or set ROWCRATE_VIEWER),
# xvfb-run, xdotool and ImageMagick. The click positions fit the 1366 x 800 screen and the
# default panel sizes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/screenshot-common.sh
source "$root/scripts/screenshot-common.sh"
screenshot_start screenshot-demo "$@"
# Started in the package folder, so the start-up dialog opens there too.
(cd "$packages" && exec "$viewer") &
viewer_pid=$!
sleep 4
xdotool windowfocus --sync "$(xdotool search --name '^Open$' | head -1)"
xdotool type --delay 20 "$packages/demo.rcb"
xdotool key Return
sleep 3
# No window manager runs, so the first run's maximised state does not show: place and size it
# by hand.
for w in $(xdotool search --name '^Rowcrate Viewer( - .*)?$'); do
    xdotool windowmove "$w" 0 0
    xdotool windowsize "$w" 1366 800
done
sleep 2
xdotool mousemove 700 790
sleep 1
import -window root "$root/docs/screenshots/query-window.png"
xdotool mousemove 408 337 click 1   # tab "Data set 3 (package)"
sleep 1
xdotool mousemove 1243 530 click 1  # outline: Item 1 / Note 1, on the first picture
sleep 1
xdotool mousemove 700 790
sleep 1
import -window root "$root/docs/screenshots/demo-package.png"
kill "$viewer_pid"
