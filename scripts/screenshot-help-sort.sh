#!/usr/bin/env bash
# Takes docs/screenshots/sorted-decimal-column.png and docs/screenshots/help-window.png from the
# built viewer under Xvfb, on a first run (fresh HOME), with examples/demo.rcb copied into a
# neutral folder (/tmp/packages) and named on the command line.
#   sorted-decimal-column.png: the customers' "credit_limit" (currency) header clicked once:
#                              NULL first, then the amounts by value, the caption whole.
#   help-window.png:           F1 on the grid: the help window at the query window's page.
#   navigator-million-rows.png: a package of 1,000,000 rows (made with sqlite3 and
#                              `rowcrate create`): the navigator's count whole, digits grouped.
# Needs a built viewer (build/release, else build/relwithdebinfo; or set ROWCRATE_VIEWER),
# xvfb-run, xdotool and ImageMagick. The click positions fit the 1366 x 800 screen, on which a
# first start places the main window at 68,40, 1229 x 720.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/screenshot-common.sh
source "$root/scripts/screenshot-common.sh"
screenshot_start screenshot-help-sort "$@"
out=$root/docs/screenshots
"$viewer" "$packages/demo.rcb" &
viewer_pid=$!
xdotool search --sync --name '^Rowcrate Viewer( - .*)?$' >/dev/null
sleep 5
xdotool mousemove 556 402 click 1  # the "credit_limit" header
sleep 1
xdotool mousemove 700 790
sleep 1
import -window root -crop 1229x720+68+40 "$out/sorted-decimal-column.png"
xdotool mousemove 170 476 click 1  # a cell of the grid, then F1
sleep 1
xdotool key F1
sleep 3
import -window root -crop 900x640+0+0 "$out/help-window.png"
kill "$viewer_pid"
wait "$viewer_pid" 2>/dev/null || true

rm -rf "$home/.config"
sqlite3 "$home/million.db" "CREATE TABLE t(id INTEGER, name TEXT, amount REAL);
  WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000)
  INSERT INTO t SELECT x, 'name ' || x, x * 1.25 FROM c;"
"$(dirname "$viewer")/rowcrate" create "$packages/million.rcb" --sqlite "$home/million.db" \
    --query "SELECT * FROM t"
"$viewer" "$packages/million.rcb" &
viewer_pid=$!
xdotool search --sync --name '^Rowcrate Viewer( - .*)?$' >/dev/null
sleep 8
import -window root -crop 1229x720+68+40 "$out/navigator-million-rows.png"
kill "$viewer_pid"
