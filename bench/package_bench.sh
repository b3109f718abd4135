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

# timed SETUP COMMAND: runs SETUP, then COMMAND with its output discarded, and
# prints COMMAND's wall time and CPU time (user + system, children included).
timed() {
    bash -c "$1"
    /usr/bin/time -f "%e %U %S" -o "$work/time" bash -c "$2" >/dev/null
    awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' "$work/time"
}

# compare NAME OURS_SETUP OURS BASE_SETUP BASE [BASE2_SETUP BASE2]: runs rowcrate
# and its baseline in turn RUNS times (so both see the same load on a shared
# machine); a second baseline command is added to the first run by run.
compare() {
    local name="$1" ow=() oc=() bw=() bc=() r o b b2
    for ((r = 0; r < runs; r++)); do
        o=($(timed "$2" "$3"))
        b=($(timed "$4" "$5"))
        if [[ $# -ge 7 ]]; then
            b2=($(timed "$6" "$7"))
            b=($(awk -v a="${b[0]}" -v c="${b[1]}" -v d="${b2[0]}" -v e="${b2[1]}" \
                 'BEGIN { printf "%.3f %.3f", a + d, c + e }'))
        fi
        ow+=("${o[0]}") oc+=("${o[1]}") bw+=("${b[0]}") bc+=("${b[1]}")
    done
    results+=("$name|$(median "${ow[@]}")|$(median "${bw[@]}")|$(median "${oc[@]}")|$(median "${bc[@]}")")
}

echo "making the source table ($rows rows x 8 columns)..." >&2
sqlite3 src.sqlite >/dev/null <<SQL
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
results=()

echo "timing ($runs runs each)..." >&2
# The baseline of create zips the very files the package holds.
"$cli" create big.rcb --sqlite src.sqlite --query 'SELECT * FROM big'
mkdir files
(cd files && unzip -q ../big.rcb)
compare "create" \
    "rm -f big.rcb" "\"\$cli\" create big.rcb --sqlite src.sqlite --query 'SELECT * FROM big'" \
    "rm -f base.sqlite" \
    "sqlite3 base.sqlite \"PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;
     ATTACH 'src.sqlite' AS s;
     CREATE TABLE ds1 (SQLROWSUNIQUEIDENTIFIER INTEGER, id INTEGER, name TEXT, city TEXT,
                       amount REAL, qty INTEGER, created DATETIME, code TEXT, flag INTEGER);
     INSERT INTO ds1 SELECT rowid, * FROM s.big;\"" \
    "rm -f base.zip" "zip -6 -q -j -X base.zip files/*"
compare "load (info)" \
    "" "\"\$cli\" info big.rcb" \
    "rm -rf out" "unzip -q -o big.rcb -d out && sqlite3 out/ds1.nx1 'SELECT * FROM ds1'"
compare "query GROUP BY" \
    "" "\"\$cli\" query big.rcb '$group_by'" \
    "rm -rf out" "unzip -q -o big.rcb -d out && sqlite3 -csv out/ds1.nx1 '$group_by'"
extract=($(timed "" "\"\$cli\" query big.rcb 'SELECT 1'"))

echo
echo "rows: $rows x 8 columns; package $(($(stat -c %s big.rcb) / 1048576)) MiB," \
     "zip -6 of its files $(($(stat -c %s base.zip) / 1048576)) MiB; medians of $runs runs"
printf '%-16s %9s %9s %6s   %9s %9s %6s   %s\n' "" "rowcrate" "baseline" "ratio" \
    "rowcrate" "baseline" "ratio" "target"
printf '%-16s %26s   %26s\n' "" "------------ wall ------------" "------------ CPU -------------"
for line in "${results[@]}"; do
    IFS='|' read -r name ow bw oc bc <<<"$line"
    case "$name" in
        create) target=1.3 ;;
        "load (info)") target=1.5 ;;
        *) target="" ;;
    esac
    awk -v n="$name" -v ow="$ow" -v bw="$bw" -v oc="$oc" -v bc="$bc" -v t="$target" 'BEGIN {
        rw = ow / bw; rc = oc / bc
        v = t == "" ? "-" : sprintf("<= %s: wall %s, CPU %s", t, rw <= t ? "met" : "MISSED", rc <= t ? "met" : "MISSED")
        printf "%-16s %7.2f s %7.2f s %6.2f   %7.2f s %7.2f s %6.2f   %s\n", n, ow, bw, rw, oc, bc, rc, v
    }'
done
echo
echo "create's baseline is sqlite3 INSERT ... SELECT into a fresh file plus zip -6 of the package's files;"
echo "rowcrate query 'SELECT 1' (open, test, extract only): ${extract[0]} s wall, ${extract[1]} s CPU"
