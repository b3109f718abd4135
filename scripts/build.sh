#!/usr/bin/env bash
# Configures and builds into build/<type> (default Release). Extra args go to cmake.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
type=${BUILD_TYPE:-Release}
dir="$root/build/${type,,}"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
# moc does not notice headers added since its last run (Ninja depfiles);
# dropping its timestamps makes it look again, rebuilding only what changed.
rm -f "$dir"/*_autogen/timestamp "$dir"/tests/*_autogen/timestamp
cmake --build "$dir" -j"$(nproc)"
echo "$dir"
