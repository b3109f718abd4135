#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the viewer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
BUILD_TYPE=Release bash "$root/scripts/build.sh" -DROWCRATE_BUILD_TESTS=OFF | tail -n 1
exec "$root/build/release/rowcrate-viewer"
