#!/usr/bin/env bash
# Times `rowcrate info` on packages whose summary lists many data sets over
# few table files: two tables of TABLE_ROWS rows (default 300) and a summary
# of SUMMARY_ROWS rows (default 5000)
#   distinct: datasetids 0 .. SUMMARY_ROWS-1 (gaps are allowed; only ds1 and
#             ds2 have table files, the others are listed as unreadable)
#   repeated: the first id over and over (a damaged summary, refused)
#   too-many: 10,001 distinct ids (beyond the data-set limit, refused)
# Prints the median wall time of RUNS runs (default 3) and the exit status.
#
# Usage: bench/summary_bench.sh [path/to/rowcrate]   (default build/relwithdebinfo/rowcrate)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cli="${1:-$root/build/relwithdebinfo/rowcrate}"
rows="${TABLE_ROWS:-300}"
summary_rows="${SUMMARY_ROWS:-5000}"
runs="${RUNS:-3}"
for tool in sqlite3 zip unzip python3; do
    command -v "$tool" >/dev/null || { echo "summary_bench.sh: $tool is needed" >&2; exit 1; }
done
cli="$(realpath "$cli")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

sqlite3 src.db "CREATE TABLE t(n INTEGER, s TEXT);
  WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < $rows)
  INSERT INTO t SELECT i, 'row ' || i FROM c;"
"$cli" create base.rcb --sqlite src.db --query 'SELECT * FROM t' --query 'SELECT s, n FROM t'
mkdir base && (cd base && unzip -q ../base.rcb)

# make NAME IDS...: the base package with its summary listing these ids.
cat > summary.py <<'PY'
import sys
lines = open("base/summary", "rb").read().split(b"\r\n")
header_end = next(i for i, l in enumerate(lines) if l.startswith(b'"datasetid"'))
out = lines[:header_end + 1] + [b'"%s",,,' % i.encode() for i in sys.argv[1:]]
sys.stdout.buffer.write(b"\r\n".join(out) + b"\r\n")
PY
make() {
    local name="$1"; shift
    rm -rf "pkg.$name" && cp -r base "pkg.$name"
    python3 summary.py "$@" > "pkg.$name/summary"
    (cd "pkg.$name" && zip -q -X "../$name.rcb" *)
}
make distinct $(seq 0 $((summary_rows - 1)))
make repeated $(yes 0 | head -n "$summary_rows")
make too-many $(seq 0 10000)

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for name in distinct repeated too-many; do
    times=()
    for ((r = 0; r < runs; r++)); do
        status=0
        /usr/bin/time -f "%e" -o time "$cli" info "$name.rcb" >/dev/null 2>err || status=$?
        times+=("$(tail -n 1 time)")
    done
    printf '%-9s %s s  (exit %s, %s)\n' "$name" "$(median "${times[@]}")" "$status" \
        "$(grep -v 'could not be read\|holds no table' err | head -n 1)"
done
