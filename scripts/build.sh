#!/usr/bin/env bash
# Configures and builds into build/<type> (default Release; BUILD_DIR overrides the folder).
# Extra args go to cmake.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
type=${BUILD_TYPE:-Release}
dir=${BUILD_DIR:-"$root/build/${type,,}"}
# ccache, when present, lets clean clones and other work trees reuse earlier compiles.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${launcher[@]}" "$@" >/dev/null
# moc does not notice headers added since its last run (Ninja depfiles);
# dropping its timestamps makes it look again, rebuilding only what changed.
rm -f "$dir"/*_autogen/timestamp "$dir"/tests/*_autogen/timestamp
# BUILD_TARGETS (space-separated) builds only those targets.
cmake --build "$dir" -j"$(nproc)" ${BUILD_TARGETS:+--target $BUILD_TARGETS}
echo "$dir"
