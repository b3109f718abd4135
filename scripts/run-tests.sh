#!/usr/bin/env bash
# Installs what is missing, checks that every include points down the floors
# (docs/ARCHITECTURE.md), builds the test suite once with AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer (build/sanitize), runs every test with CTest, then,
# from the same build, the checks that need a real (virtual) X display.
# ROWCRATE_SKIP_SANITIZERS=1 runs the same from the plain RelWithDebInfo build
# (build/relwithdebinfo) instead, for a quick local run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
step() { echo "run-tests: $* ($(date +%T))"; }
step "Debian packages"
bash "$root/scripts/install-deps.sh"
step "every include points down the floors"
python3 "$root/scripts/check-floors.py"
if [[ "${ROWCRATE_SKIP_SANITIZERS:-0}" == 1 ]]; then
  dir="$root/build/relwithdebinfo"
  step "building $dir"
  BUILD_DIR="$dir" BUILD_TYPE=RelWithDebInfo bash "$root/scripts/build.sh" -DROWCRATE_BUILD_TESTS=ON
else
  source "$root/scripts/sanitize-env.sh"
  dir="$ROWCRATE_SANITIZE_DIR"
  step "building $dir"
  BUILD_DIR="$dir" BUILD_TYPE=RelWithDebInfo bash "$root/scripts/build.sh" "${ROWCRATE_SANITIZE_ARGS[@]}"
fi
step "the test suite"
(cd "$dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)")

# Real display: the viewer's grids on a virtual X screen (xcb, not offscreen).
step "the real-display checks"
bash "$root/scripts/run-display-tests.sh" "$dir/tests/rowcrate_display_tests"
step "done"
