#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer, UndefinedBehaviorSanitizer
# and LeakSanitizer into build/sanitize and runs it with CTest. Any report from
# our code fails the run; tests/sanitizers/*.supp hold the few suppressions for
# Qt and system libraries, each with its reason.
#
# -O1 keeps the build and the run affordable; ccache (scripts/build.sh) makes a
# rebuild cheap. Extra arguments go to ctest (e.g. -R FuzzCorpus).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build/sanitize"
BUILD_DIR="$dir" BUILD_TYPE=RelWithDebInfo bash "$root/scripts/build.sh" \
  -DROWCRATE_BUILD_TESTS=ON -DROWCRATE_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" >/dev/null

supp="$root/tests/sanitizers"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0:strict_string_checks=0:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
cd "$dir"
ctest --output-on-failure -j"$(nproc)" "$@"
