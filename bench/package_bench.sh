#!/usr/bin/env bash
# Times the rowcrate command-line tool on a large package against plain tools
# doing the same work, and prints the figures and ratios.
#
#   create: rowcrate create from a SQLite table
#           vs. sqlite3 INSERT ... SELECT into a fresh table file + zip -6 of
#           the package's files
#   load:   rowcrate info (reads every data set into memory, as the viewer does)
#           vs. unzip of the package + sqlite3 scanning the table to /dev/null
#   query:  rowcrate query with a GROUP BY
#           vs. unzip of the package + sqlite3 running the same GROUP BY
# Each figure is the median of RUNS runs (default 3), in seconds.
#
# Usage: bench/package_bench.sh [ROWS] [path/to/rowcrate]
#        (defaults: 1000000 rows, build/rowcrate)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
rows="${1:-1000000}"
cli="${2:-$root/build/rowcrate}"
runs="${RUNS:-3}"
for tool in sqlite3 zip unzip awk; do
    command -v "$tool" >/dev/null || { echo "package_bench.sh: $tool is needed" >&2; exit 1; }
done
[[ -x "$cli" ]] || { echo "package_bench.sh: $cli is not built" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# measure VAR SETUP COMMAND: median wall time of COMMAND (SETUP runs untimed before each run).
measure() {
    local var="$1" setup="$2" command="$3" times=() t0 t1
    for ((r = 0; r < runs; r++)); do
        bash -c "$setup"
        t0=$EPOCHREALTIME
        bash -c "$command" >/dev/null
        t1=$EPOCHREALTIME
        times+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')")
    done
    printf -v "$var" '%s' "$(median "${times[@]}")"
}

echo "making the source table ($rows rows x 8 columns)..." >&2
sqlite3 src.sqlite <<SQL
PRAGMA journal_mode = OFF;
PRAGMA synchronous = OFF;
CREATE TABLE big (id INTEGER, name TEXT, city TEXT, amount REAL, qty INTEGER,
                  created DATETIME, code TEXT, flag INTEGER);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $rows)
INSERT INTO big
SELECT i, 'customer ' || (i * 7919 % 100000), 'city ' || (i % 97), (i % 10007) / 7.0, i % 50,
       datetime(1600000000 + i * 37, 'unixepoch'), printf('C%04d', i % 1000), i % 2
FROM n;
SQL

group_by="SELECT code, count(*) AS n, sum(amount) AS total FROM ds1 GROUP BY code"
export cli

echo "timing..." >&2
measure ours_create "rm -f big.rcb" \
    "\"\$cli\" create big.rcb --sqlite src.sqlite --query 'SELECT * FROM big'"

# The baseline works on the same files the package holds.
mkdir files
(cd files && unzip -q ../big.rcb)
measure base_insert "rm -f base.sqlite" \
    "sqlite3 base.sqlite \"PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;
     ATTACH 'src.sqlite' AS s;
     CREATE TABLE ds1 (SQLROWSUNIQUEIDENTIFIER INTEGER, id INTEGER, name TEXT, city TEXT,
                       amount REAL, qty INTEGER, created DATETIME, code TEXT, flag INTEGER);
     INSERT INTO ds1 SELECT rowid, * FROM s.big;\""
measure base_zip "rm -f base.zip" "zip -6 -q -j -X base.zip files/*"

measure ours_load "" "\"\$cli\" info big.rcb"
measure base_load "rm -rf out" \
    "unzip -q -o big.rcb -d out && sqlite3 out/ds1.nx1 'SELECT * FROM ds1' >/dev/null"
measure ours_extract "" "\"\$cli\" query big.rcb 'SELECT 1'"
measure ours_query "" "\"\$cli\" query big.rcb '$group_by'"
measure base_query "rm -rf out" \
    "unzip -q -o big.rcb -d out && sqlite3 -csv out/ds1.nx1 '$group_by'"

base_create="$(awk -v a="$base_insert" -v b="$base_zip" 'BEGIN { printf "%.3f", a + b }')"
package_bytes="$(stat -c %s big.rcb)"
zip_bytes="$(stat -c %s base.zip)"

row() { # name ours base target
    awk -v n="$1" -v o="$2" -v b="$3" -v t="$4" 'BEGIN {
        r = o / b
        verdict = t == "" ? "" : (r <= t ? "met" : "MISSED")
        printf "%-26s %8.2f s %8.2f s %7.2f   %s\n", n, o, b, r, (t == "" ? "-" : "<= " t " " verdict)
    }'
}
echo
echo "rows: $rows x 8 columns; median of $runs runs; package $((package_bytes / 1048576)) MiB," \
     "zip -6 of its files $((zip_bytes / 1048576)) MiB"
printf '%-26s %10s %10s %7s   %s\n' "" "rowcrate" "baseline" "ratio" "target"
row "create" "$ours_create" "$base_create" 1.3
row "load (info)" "$ours_load" "$base_load" 1.5
row "query GROUP BY" "$ours_query" "$base_query" ""
echo
echo "baseline parts: sqlite3 INSERT ... SELECT $base_insert s, zip -6 $base_zip s"
echo "rowcrate query 'SELECT 1' (open, test, extract only): $ours_extract s"
