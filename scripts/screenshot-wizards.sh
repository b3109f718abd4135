#!/usr/bin/env bash
# Takes docs/screenshots/create-package-*.png, export-to-db-*.png and options.png: the viewer on
# a fresh home under Xvfb, examples/demo.rcb opened through the start-up dialog, then every page
# of "Create Rowcrate package" (writing an AES-encrypted copy into a temporary folder), of
# "Export to SQLite database" and the options dialog. Needs build/relwithdebinfo/rowcrate-viewer
# (or VIEWER=...), xvfb-run, xdotool and ImageMagick. Click positions fit the 1366 x 800 screen.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ "${1:-}" != --inside ]]; then
    exec xvfb-run -a -s "-screen 0 1366x800x24" "$0" --inside
fi
viewer_exe=${VIEWER:-$root/build/relwithdebinfo/rowcrate-viewer}
shots=$root/docs/screenshots
home=$(mktemp -d)
out=$(mktemp -d)
trap 'rm -rf "$home" "$out"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share
"$viewer_exe" &
viewer=$!
sleep 4
xdotool windowfocus --sync "$(xdotool search --name '^Open$' | head -1)"
xdotool type --delay 20 "$root/examples/demo.rcb"
xdotool key Return
sleep 3
# No window manager runs, so the first run's maximised state does not show: size it by hand.
for w in $(xdotool search --name '^Rowcrate Viewer( - .*)?$'); do xdotool windowsize "$w" 1366 800; done
sleep 1

shoot() { # window title, file name
    local w
    w=$(xdotool search --name "^$1\$" | head -1)
    import -window "$w" "$shots/$2"
}
keys() { # window title, keys...
    local w
    w=$(xdotool search --name "^$1\$" | head -1)
    shift
    xdotool key --window "$w" "$@"
}
typein() { # window title, text
    xdotool type --window "$(xdotool search --name "^$1\$" | head -1)" --delay 10 "$2"
}

xdotool mousemove 365 36 click 1 # toolbar: "Create Rowcrate package"
sleep 2
shoot 'Create Package' create-package-1-select.png
keys 'Create Package' alt+n
sleep 1
typein 'Create Package' "$out/demo-copy"
keys 'Create Package' alt+s alt+e
sleep 0.3
keys 'Create Package' Tab Down alt+p
typein 'Create Package' secret
keys 'Create Package' alt+m
typein 'Create Package' secret
keys 'Create Package' alt+c
typein 'Create Package' 'Copy of the demo package.'
sleep 1
shoot 'Create Package' create-package-2-options.png
keys 'Create Package' alt+n
sleep 2
shoot 'Create Package' create-package-3-log.png
keys 'Create Package' alt+f
sleep 1

xdotool mousemove 565 36 click 1 # toolbar: "Export to SQLite database"
sleep 2
shoot 'Export to SQLite Database' export-to-db-1-select.png
keys 'Export to SQLite Database' alt+n
sleep 1
typein 'Export to SQLite Database' "$out/demo.db"
sleep 1
shoot 'Export to SQLite Database' export-to-db-2-settings.png
keys 'Export to SQLite Database' alt+n
sleep 2
shoot 'Export to SQLite Database' export-to-db-3-log.png
keys 'Export to SQLite Database' alt+f
sleep 1

xdotool mousemove 19 8 click 1 # "File"
sleep 1
xdotool mousemove 57 167 click 1 # "Options"
sleep 1.5
shoot 'Options' options.png
xdotool key Escape
sleep 0.5
kill "$viewer"
