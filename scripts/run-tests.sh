#!/usr/bin/env bash
# Installs what is missing, builds everything, runs every test with CTest, then the checks that
# need a real (virtual) X display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
BUILD_TYPE=RelWithDebInfo bash "$root/scripts/build.sh" -DROWCRATE_BUILD_TESTS=ON
export QT_QPA_PLATFORM=offscreen
cd "$root/build/relwithdebinfo"
ctest --output-on-failure -j"$(nproc)"

# Real display: the viewer's grids on a virtual X screen (xcb, not offscreen).
bash "$root/scripts/run-display-tests.sh" "$root/build/relwithdebinfo/tests/rowcrate_display_tests"
