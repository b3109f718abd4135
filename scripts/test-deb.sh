#!/usr/bin/env bash
# The install road, end to end (as root, on Debian 12): builds the Debian package with CPack,
# installs it with apt-get, opens examples/demo.rcb by its MIME type with xdg-open under Xvfb,
# checks that the viewer started and loaded it, then removes the package and checks that
# nothing of it is left. Heavy: not part of scripts/run-tests.sh.
# BUILD_TYPE (default Release) and DEB_BUILD_DIR choose the build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
type=${BUILD_TYPE:-Release}
dir=${DEB_BUILD_DIR:-$root/build/deb-${type,,}}

bash "$root/scripts/install-deps.sh"
# What a desktop brings for opening files by type: xdg-open, and the MIME database it reads
# through File::MimeInfo when no desktop environment runs.
apt-get install -y --no-install-recommends xdg-utils libfile-mimeinfo-perl shared-mime-info \
  desktop-file-utils >/dev/null

launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DROWCRATE_BUILD_TESTS=OFF \
  "${launcher[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)"
rm -f "$dir"/rowcrate-viewer_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
deb=$(ls "$dir"/rowcrate-viewer_*.deb)
echo "== built $(basename "$deb")"
dpkg-deb --contents "$deb" | awk '{print $6}'

fail() { echo "FAIL: $*" >&2; exit 1; }

echo "== installing"
apt-get install -y "$deb" >/dev/null
for f in /usr/bin/rowcrate-viewer /usr/bin/rowcrate /usr/share/applications/rowcrate-viewer.desktop \
  /usr/share/icons/hicolor/scalable/apps/rowcrate-viewer.svg /usr/share/mime/packages/rowcrate-viewer.xml \
  /usr/share/rowcrate-viewer/help/index.html /usr/share/rowcrate-viewer/help/topics/11000.html; do
  [ -e "$f" ] || fail "$f is not installed"
done
desktop-file-validate /usr/share/applications/rowcrate-viewer.desktop
rowcrate info "$root/examples/demo.rcb" >/dev/null || fail "the installed CLI cannot read the demo"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/tmp"
cp "$root/examples/demo.rcb" "$work/demo.rcb"
# A copy under another name: the type comes from the glob, not from the name "demo".
export HOME="$work/home" TMPDIR="$work/tmp" XDG_CONFIG_HOME="$work/home/.config" \
  XDG_DATA_HOME="$work/home/.local/share"
type_of=$(xdg-mime query filetype "$work/demo.rcb")
[ "$type_of" = application/x-rowcrate-package ] || fail "demo.rcb has the type $type_of"
handler=$(xdg-mime query default application/x-rowcrate-package)
[ "$handler" = rowcrate-viewer.desktop ] || fail "the type opens with '$handler'"
echo "== $type_of opens with $handler"

cat >"$work/open.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
work=$1
xdg-open "$work/demo.rcb" &
window=$(timeout 60 xdotool search --sync --name '^Rowcrate Viewer( - .*)?$' | head -n1)
pid=$(xdotool getwindowpid "$window")
# Loaded: the viewer's table folder holds the package's first table file.
for _ in $(seq 1 120); do
  if ls "$TMPDIR"/\{*\}/ds1.nx1 >/dev/null 2>&1; then break; fi
  sleep 0.5
done
sleep 1
import -window root "$work/opened.png"
ls "$TMPDIR"/\{*\}/ds1.nx1 >/dev/null 2>&1 || { kill "$pid"; echo "the package did not load" >&2; exit 1; }
cat "/proc/$pid/cmdline" | tr '\0' ' '; echo
kill "$pid"
wait || true
INNER
chmod +x "$work/open.sh"
echo "== opening by MIME type under Xvfb"
xvfb-run -a -s "-screen 0 1366x800x24" "$work/open.sh" "$work"
if [ -n "${SCREENSHOT_OUT:-}" ]; then cp "$work/opened.png" "$SCREENSHOT_OUT"; fi

echo "== removing"
apt-get remove -y --purge rowcrate-viewer >/dev/null
for f in /usr/bin/rowcrate-viewer /usr/bin/rowcrate /usr/share/applications/rowcrate-viewer.desktop \
  /usr/share/icons/hicolor/scalable/apps/rowcrate-viewer.svg /usr/share/mime/packages/rowcrate-viewer.xml; do
  [ ! -e "$f" ] || fail "$f is still there"
done
after=$(xdg-mime query filetype "$work/demo.rcb")
[ "$after" != application/x-rowcrate-package ] || fail "the MIME type is still known"
dpkg-query -W rowcrate-viewer >/dev/null 2>&1 && fail "the package is still listed"
echo "== PASS: built, installed, opened by type ($after after removal), removed cleanly"
