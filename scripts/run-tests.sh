#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test with CTest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
BUILD_TYPE=RelWithDebInfo bash "$root/scripts/build.sh" -DROWCRATE_BUILD_TESTS=ON
export QT_QPA_PLATFORM=offscreen
cd "$root/build/relwithdebinfo"
ctest --output-on-failure -j"$(nproc)"
