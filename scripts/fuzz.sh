#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer + UndefinedBehaviorSanitizer) into
# build/fuzz and runs each for SECONDS seconds (default 120), one job each, one after another.
# New inputs that grow coverage go to a scratch corpus (build/fuzz/corpus/<target>), seeded
# from tests/fuzz/corpus/<target>; a crash, leak or timeout stops that target and leaves its
# input as build/fuzz/<target>-crash-*, to be copied into tests/fuzz/crashers/<target>/ once
# fixed. The executions each target ran are printed at the end.
#
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]   e.g. scripts/fuzz.sh 600 packageReader
# FUZZ_RUNS=N also stops a target after N executions, whichever comes first;
# FUZZ_NO_BUILD=1 runs what build/fuzz holds (for several runs side by side).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-120}
shift || true
all=(recordStream packageReader fileFormatIdentifier columnLayout currentStatement sqlTokenizer
  xlsStringTable tableFile zipDirectory)
targets=("${@:-${all[@]}}")
dir="$root/build/fuzz"
runs_limit=()
[[ -n ${FUZZ_RUNS:-} ]] && runs_limit=(-runs="$FUZZ_RUNS")
[[ -n ${FUZZ_NO_BUILD:-} ]] || BUILD_TARGETS="${targets[*]/#/fuzz_}" BUILD_DIR="$dir" BUILD_TYPE=RelWithDebInfo \
  bash "$root/scripts/build.sh" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DROWCRATE_BUILD_TESTS=OFF -DROWCRATE_BUILD_FUZZ=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" >/dev/null

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
summary=()
status=0
for t in "${targets[@]}"; do
  corpus="$dir/corpus/$t"
  mkdir -p "$corpus"
  max_len=4096
  [[ $t == packageReader || $t == tableFile || $t == zipDirectory ]] && max_len=16384
  log="$dir/$t.log"
  echo "== $t (${seconds}s)"
  (cd "$dir" && "$dir/tests/fuzz/fuzz_$t" -max_total_time="$seconds" "${runs_limit[@]}" -timeout=20 -rss_limit_mb=2048 \
    -max_len=$max_len -artifact_prefix="$dir/$t-" -print_final_stats=1 \
    "$corpus" "$root/tests/fuzz/corpus/$t") >"$log" 2>&1 || status=1
  seconds_used=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | grep -o '[0-9]* second' | grep -o '[0-9]*' || echo '?')
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
  crashes=$(find "$dir" -maxdepth 1 -name "$t-*" \( -name "*-crash-*" -o -name "*-leak-*" \
    -o -name "*-timeout-*" -o -name "*-oom-*" \) | wc -l)
  summary+=("$(printf '%-22s %12s executions in %5s s  %s failing inputs' "$t" "$runs" "$seconds_used" "$crashes")")
done
printf '%s\n' "${summary[@]}"
exit $status
