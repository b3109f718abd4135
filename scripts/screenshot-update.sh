#!/usr/bin/env bash
# Takes docs/screenshots/update-history.png (a newer version offered by a local update server)
# and docs/screenshots/update-check.png (the server unreachable) from the built viewer under
# Xvfb. Needs build/release/rowcrate-viewer (or BUILD_DIR), xvfb-run, xdotool, ImageMagick.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ "${1:-}" != --inside ]]; then
    exec xvfb-run -a -s "-screen 0 1366x800x24" "$0" --inside
fi
viewer=${BUILD_DIR:-$root/build/release}/rowcrate-viewer
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
settings="$XDG_CONFIG_HOME/Quillmark/Rowcrate Viewer"
mkdir -p "$settings" "$work/srv/downloads/rowkeep"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
printf '[Settings]\nUpdateServer=http://127.0.0.1:%s\n' "$port" >"$settings/settings.ini"

setup=$work/srv/downloads/rowkeep/rowcrate-viewer_0.2.0_amd64.deb
head -c 300000 /dev/urandom >"$setup"
cat >"$work/srv/downloads/rowkeep/update.inf" <<INF
Version: 0.2.0
Setup-Url: rowcrate-viewer_0.2.0_amd64.deb
Setup-Size: 300000
Setup-Sha256: $(sha256sum "$setup" | cut -d' ' -f1)

<html><body>
<!-- version:0.2.0 timestamp:20261210 -->
<h3>Version 0.2.0 (10 December 2026)</h3>
<ul><li>Export dialog, report settings and print preview.</li>
<li>Package creation and SQLite export wizards.</li>
<li>Search and replace in the SQL editor.</li></ul>
<h3>Version 0.1.0</h3><ul><li>First release.</li></ul>
</body></html>
INF

check_for_updates() {
    "$viewer" &
    sleep 5
    xdotool key Escape # the start-up package dialog
    sleep 1
    for w in $(xdotool search --name '^Rowcrate Viewer( - .*)?$'); do
        xdotool windowsize "$w" 1000 700
        xdotool windowmove "$w" 0 0
    done
    sleep 1
    xdotool mousemove 130 8 click 1
    sleep 1
    xdotool key Down Down Return
    sleep 3
}

(cd "$work/srv" && exec python3 -m http.server "$port" --bind 127.0.0.1 >/dev/null 2>&1) &
server=$!
sleep 1
check_for_updates
import -window root -crop 1000x700+0+0 "$root/docs/screenshots/update-history.png"
kill %2 2>/dev/null || true
kill "$server"
wait "$server" 2>/dev/null || true
sleep 1

check_for_updates
import -window root -crop 1000x700+0+0 "$root/docs/screenshots/update-check.png"
