#!/usr/bin/env bash
# Retakes docs/screenshots/dark-palette.png: the built viewer under Xvfb with the desktop's
# palette set to qt6ct's "darker" colour scheme (qt6ct is the platform theme here; a desktop's
# own theme plays that part elsewhere), the demo package open, a noted cell selected and the
# NULL marker on.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
viewer=${VIEWER:-$root/build/relwithdebinfo/rowcrate-viewer}
command -v qt6ct >/dev/null || apt-get install -y --no-install-recommends qt6ct >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/.config/qt6ct" "$work/home/.config/Quillmark/Rowcrate Viewer"
cat >"$work/home/.config/qt6ct/qt6ct.conf" <<CONF
[Appearance]
color_scheme_path=/usr/share/qt6ct/colors/darker.conf
custom_palette=true
style=Fusion
CONF
cat >"$work/shoot.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
viewer=$1 demo=$2 out=$3
"$viewer" "$demo" &
pid=$!
xdotool search --sync --name '^Rowcrate Viewer( - .*)?$' >/dev/null
sleep 2
# The third data set (products) has a noted cell with a picture.
xdotool mousemove 400 337 click 1
sleep 0.5
xdotool mousemove 160 383 click 1
sleep 1
import -window root -crop 673x524+0+0 "$out/dark-palette.png"
kill "$pid"
INNER
chmod +x "$work/shoot.sh"
# A neutral folder, so no build or work-tree path shows in the window.
mkdir -p /tmp/packages
cp "$root/examples/demo.rcb" /tmp/packages/demo.rcb
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" QT_QPA_PLATFORMTHEME=qt6ct \
  xvfb-run -a -s "-screen 0 1366x800x24" "$work/shoot.sh" "$viewer" /tmp/packages/demo.rcb \
  "$root/docs/screenshots"
