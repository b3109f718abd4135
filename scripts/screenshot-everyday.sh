#!/usr/bin/env bash
# Retakes docs/screenshots/grid-context-menu.png and docs/screenshots/filter-bar.png: the built
# viewer opens examples/demo.rcb from its command line under Xvfb; xdotool selects cells and
# right-clicks them, then opens the filter bar with Ctrl+Shift+F and types a text.
# The click positions fit the first-run window (673 x 524 at the screen's corner).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
viewer=${VIEWER:-$root/build/relwithdebinfo/rowcrate-viewer}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/shoot.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
viewer=$1 demo=$2 out=$3
HOME=$(mktemp -d) "$viewer" "$demo" &
pid=$!
xdotool search --sync --name '^Rowcrate Viewer( - .*)?$' >/dev/null
sleep 2
xdotool mousemove 160 383 click 1
xdotool mousemove 250 420 keydown shift click 1 keyup shift
xdotool mousemove 250 420 click 3
sleep 1
import -window root -crop 673x524+0+0 "$out/grid-context-menu.png"
xdotool key Escape
xdotool key ctrl+shift+f
sleep 0.5
xdotool type --delay 80 "bo"
sleep 1
import -window root -crop 673x524+0+0 "$out/filter-bar.png"
kill "$pid"
INNER
chmod +x "$work/shoot.sh"
xvfb-run -a -s "-screen 0 1366x800x24" "$work/shoot.sh" "$viewer" "$root/examples/demo.rcb" \
  "$root/docs/screenshots"
