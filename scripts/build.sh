#!/usr/bin/env bash
# Configures and builds into build/<type> (default Release; BUILD_DIR overrides the folder).
# Extra args go to cmake.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
type=${BUILD_TYPE:-Release}
dir=${BUILD_DIR:-"$root/build/${type,,}"}
# ccache, when present, lets clean clones and other work trees reuse earlier compiles (paths
# relative to the checkout). The sloppiness lets it cache the files built with the precompiled
# headers; the settings travel with the launcher, so a later plain `cmake --build` keeps them.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  ccache="env;CCACHE_BASEDIR=$root;CCACHE_NOHASHDIR=1;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;ccache"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER="$ccache" -DCMAKE_C_COMPILER_LAUNCHER="$ccache")
fi
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${launcher[@]}" "$@" >/dev/null
# moc does not notice headers added since its last run (Ninja depfiles);
# dropping its timestamps makes it look again, rebuilding only what changed.
rm -f "$dir"/*_autogen/timestamp "$dir"/tests/*_autogen/timestamp
# BUILD_TARGETS (space-separated) builds only those targets.
cmake --build "$dir" -j"$(nproc)" ${BUILD_TARGETS:+--target $BUILD_TARGETS}
echo "$dir"
