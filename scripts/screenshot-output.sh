#!/usr/bin/env bash
# Takes docs/screenshots/export-dialog.png, report-settings.png and print-preview.png: the
# viewer on a fresh home under Xvfb, examples/demo.rcb typed into the start-up file dialog,
# "Export..." on the first data set (HTML chosen, a file name typed), then "Print results" on
# the third data set, its settings dialog and the preview. Needs a built viewer, xvfb-run,
# xdotool and ImageMagick. The click positions fit the 1366 x 800 screen and the default panel
# sizes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ "${1:-}" != --inside ]]; then
    exec xvfb-run -a -s "-screen 0 1366x800x24" "$0" --inside
fi
viewer=""
for candidate in build/release build/relwithdebinfo build; do
    if [[ -x "$root/$candidate/rowcrate-viewer" ]]; then
        viewer="$root/$candidate/rowcrate-viewer"
        break
    fi
done
[[ -n "$viewer" ]] || { echo "build the viewer first" >&2; exit 1; }
shots="$root/docs/screenshots"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share
"$viewer" &
pid=$!
sleep 4
xdotool windowfocus --sync "$(xdotool search --name '^Open$' | head -1)"
xdotool type --delay 20 "$root/examples/demo.rcb"
xdotool key Return
sleep 3
# No window manager runs, so the first run's maximised state does not show: size it by hand.
for w in $(xdotool search --name '^Rowcrate Viewer( - .*)?$'); do xdotool windowsize "$w" 1366 800; done
sleep 2
xdotool mousemove 130 312 click 1   # "Export..."
sleep 2
xdotool windowfocus --sync "$(xdotool search --name '^Export Data Set$' | head -1)"
xdotool key alt+h                   # HTML
sleep 0.3
xdotool key alt+n
xdotool type --delay 20 "$home/customers"
sleep 1
import -window root "$shots/export-dialog.png"
xdotool key Escape
sleep 1
xdotool mousemove 408 337 click 1   # tab "Data set 3 (package)"
sleep 1
xdotool mousemove 52 312 click 1    # "Print results"
sleep 2
import -window root "$shots/report-settings.png"
xdotool key Return
sleep 3
w=$(xdotool search --name '^Print preview$' | head -1)
xdotool windowsize "$w" 1300 760
xdotool windowmove "$w" 30 20
sleep 2
import -window root "$shots/print-preview.png"
kill "$pid"
