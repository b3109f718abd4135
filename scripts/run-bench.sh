#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them all (figures go to stdout).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
dir="$root/build/bench"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DROWCRATE_BUILD_TESTS=OFF -DROWCRATE_BUILD_BENCH=ON >/dev/null
cmake --build "$dir" -j"$(nproc)"
for b in "$dir"/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@"
done
