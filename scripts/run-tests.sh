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

# --- Sanitizer build (ASan + UBSan + LSan) of the whole test suite --------------------------
# Separate build folder, -O1; ccache shares the compiles between runs. ROWCRATE_SKIP_SANITIZERS=1
# leaves it out (for a quick local run).
if [[ "${ROWCRATE_SKIP_SANITIZERS:-0}" != 1 ]]; then
  bash "$root/scripts/run-sanitizers.sh"
fi
