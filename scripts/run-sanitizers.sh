#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer into build/sanitize (scripts/sanitize-env.sh) and runs it with CTest.
# ccache (scripts/build.sh) makes a rebuild cheap. Extra arguments go to ctest
# (e.g. -R FuzzCorpus). scripts/run-tests.sh runs the same build and the display checks.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/sanitize-env.sh"
BUILD_DIR="$ROWCRATE_SANITIZE_DIR" BUILD_TYPE=RelWithDebInfo bash "$root/scripts/build.sh" \
  "${ROWCRATE_SANITIZE_ARGS[@]}" >/dev/null
export QT_QPA_PLATFORM=offscreen
cd "$ROWCRATE_SANITIZE_DIR"
ctest --output-on-failure -j"$(nproc)" "$@"
