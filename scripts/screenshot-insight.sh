#!/usr/bin/env bash
# Retakes docs/screenshots/profile.png, value-counts.png and chart.png from the built viewer:
# examples/demo.rcb opened from its command line under Xvfb (fresh HOME), the window sized to
# the screen by hand (no window manager runs).
#   profile.png:      data set 1's Profile tab, the credit_limit line selected.
#   value-counts.png: "Count values" from the header menu of data set 2's customer column.
#   chart.png:        "Chart..." from the header menu of that tab's customer column: count by
#                     customer.
# Needs a built viewer (build/release, else build/relwithdebinfo; or set ROWCRATE_VIEWER),
# xvfb-run, xdotool and ImageMagick. The click positions fit the 1366 x 800 screen and the default panel sizes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/screenshot-common.sh
source "$root/scripts/screenshot-common.sh"
screenshot_start screenshot-insight "$@"
out=${SHOTS:-$root/docs/screenshots}
"$viewer" "$packages/demo.rcb" &
pid=$!
xdotool search --sync --name '^Rowcrate Viewer( - .*)?$' >/dev/null
sleep 3
for w in $(xdotool search --name '^Rowcrate Viewer( - .*)?$'); do xdotool windowsize "$w" 1366 800; done
sleep 2

# Profile tab of data set 1, then the credit_limit line.
xdotool mousemove 211 757 click 1
sleep 2
xdotool mousemove 40 490 click 1
sleep 1
import -window root "$out/profile.png"

# Data set 2, Results tab shown; right-click the customer header: "Count values".
xdotool mousemove 243 337 click 1
sleep 1
xdotool mousemove 104 362 click 3
sleep 1
xdotool key Down Down Down Return
sleep 2
import -window root "$out/value-counts.png"

# On the new tab, right-click the customer header: "Chart...".
xdotool mousemove 80 362 click 3
sleep 1
xdotool key Down Down Down Down Return
sleep 2
chart=$(xdotool search --name '^Chart' | head -1)
import -window "$chart" "$out/chart.png"
kill "$pid"
