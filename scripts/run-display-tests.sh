#!/usr/bin/env bash
# Runs the real-display checks (tests/display, built as rowcrate_display_tests) on a virtual X
# server with the xcb platform: the viewer's grids must reach the screen as they paint
# themselves, which offscreen tests cannot see. Prints GoogleTest's result; exits non-zero on a
# failure or when no result comes within the time limit.
# Usage: scripts/run-display-tests.sh [path/to/rowcrate_display_tests]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe=${1:-$root/build/relwithdebinfo/tests/rowcrate_display_tests}
if [[ ! -x "$exe" ]]; then
    echo "run-display-tests: $exe is not built (scripts/build.sh -DROWCRATE_BUILD_TESTS=ON)" >&2
    exit 1
fi
for tool in xvfb-run xauth; do
    command -v "$tool" >/dev/null || { echo "run-display-tests: $tool is missing" >&2; exit 1; }
done
# A private home, so no settings, fonts or recent lists of the user's own take part.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/runtime"
echo "run-display-tests: $exe under xvfb-run (platform xcb)"
env -u QT_QPA_PLATFORM HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    XDG_RUNTIME_DIR="$home/runtime" \
    xvfb-run -a -s "-screen 0 1366x800x24" timeout 240 "$exe" --gtest_color=no
