#!/usr/bin/env bash
# The screen benchmark: times what a user of the real viewer sees, from the user's action (X
# input sent through XTEST) to the frame on the X screen that shows its result, on packages of
# 1,000,000 x 8 and 10,000,000 x 8 rows (integers, reals, texts, dates, 10 % NULL), and the
# physical baselines of the same work in the same run:
#
#   open (first rows painted)          unzip of the package + the sqlite3 shell scanning the table
#   sort a text column                 the sqlite3 shell's ORDER BY of that column to /dev/null
#   filter "00048271"                  0.5 s after the last key; no key blocked above 0.1 s
#   "Print results" to page 1          1 s
#   export .xlsx                       1.5 x the .xls export (the shell's CSV output shown too)
#   create a package in the wizard,    sqlite3 INSERT ... SELECT into a fresh file + zip -6
#   rowcrate create
#   rowcrate info                      unzip + sqlite3 scan
#   local SQL GROUP BY                 the sqlite3 shell running the same GROUP BY
#   closing the query window, closing the preview
#
# and the viewer's resident memory (VmRSS) after each step. It prints one table with every
# figure, its baseline, the ratio and the goal, with the load average before and after.
#
# How a frame is seen: bench/screen_probe (built with -DROWCRATE_BUILD_BENCH=ON) follows the X
# server's DAMAGE events from outside the viewer and reads the viewer's opt-in paint log
# (ROWCRATE_PAINT_LOG): a step ends at the first damage of the screen inside the widget that
# painted the expected content (a grid with the expected row count, sort mark and cells, the
# preview's page 1, the wizard's last log line, ...), arriving after that paint. The rect is
# grabbed then and must hold more than two colours. Responsiveness is the round trip of
# _NET_WM_PING messages sent every 10 ms while the step runs: a ping the viewer leaves
# unanswered is time its event loop was blocked.
#
# Usage: bash bench/screen_bench.sh          (both sizes; SIZES="1000000" for one)
# Needs a Release build with the benchmarks: BUILD_TYPE=Release /work/bin/locked-build
# -DROWCRATE_BUILD_BENCH=ON (or ROWCRATE_BUILD=<build folder>), Xvfb, xdotool, sqlite3, zip,
# unzip. Generated packages are kept in ROWCRATE_SCREEN_CACHE (default
# ~/.cache/rowcrate-screen-bench). Run it on an idle machine: the figures are wall times.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [[ "${1:-}" != --inside ]]; then
    export ROWCRATE_SCREEN_CACHE=${ROWCRATE_SCREEN_CACHE:-$HOME/.cache/rowcrate-screen-bench}
    exec xvfb-run -a -s "-screen 0 1366x800x24" "$0" --inside
fi

build=${ROWCRATE_BUILD:-$root/build/release}
viewer=$build/rowcrate-viewer
cli=$build/rowcrate
probe=$build/bench/screen_probe
cache=${ROWCRATE_SCREEN_CACHE:-$HOME/.cache/rowcrate-screen-bench}
sizes=${SIZES:-"1000000 10000000"}
for tool in sqlite3 zip unzip xdotool awk; do
    command -v "$tool" >/dev/null || { echo "screen_bench: $tool is needed" >&2; exit 1; }
done
for program in "$viewer" "$cli" "$probe"; do
    [[ -x "$program" ]] || { echo "screen_bench: $program is not built" >&2; exit 1; }
done
mkdir -p "$cache"
work=$(mktemp -d)
viewer_pid=
cleanup() {
    [[ -n "$viewer_pid" ]] && kill "$viewer_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

# --- data -------------------------------------------------------------------------------------

# The source table: 8 columns, each NULL in one row of ten.
make_source() {
    local rows=$1 db=$2
    rm -f "$db"
    sqlite3 "$db" <<SQL
PRAGMA journal_mode = OFF;
PRAGMA synchronous = OFF;
CREATE TABLE big (id INTEGER, name TEXT, city TEXT, amount REAL, qty INTEGER,
                  created DATETIME, code TEXT, day DATE);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $rows)
INSERT INTO big
SELECT CASE WHEN i % 10 = 1 THEN NULL ELSE i END,
       CASE WHEN i % 10 = 2 THEN NULL ELSE 'customer ' || (i * 7919 % 1000003) END,
       CASE WHEN i % 10 = 3 THEN NULL ELSE 'city ' || (i % 997) END,
       CASE WHEN i % 10 = 4 THEN NULL ELSE (i % 100003) / 100.0 END,
       CASE WHEN i % 10 = 5 THEN NULL ELSE i % 50 END,
       CASE WHEN i % 10 = 6 THEN NULL ELSE datetime(1600000000 + i * 37, 'unixepoch') END,
       CASE WHEN i % 10 = 7 THEN NULL ELSE printf('K%08d', i * 37 % 1000003) END,
       CASE WHEN i % 10 = 8 THEN NULL ELSE date(1600000000 + i * 3, 'unixepoch') END
FROM n;
SQL
}

ensure_package() {
    local rows=$1
    if [[ ! -s "$cache/src$rows.sqlite" ]]; then
        echo "making the source table ($rows rows x 8 columns)..." >&2
        make_source "$rows" "$cache/src$rows.sqlite.part"
        mv "$cache/src$rows.sqlite.part" "$cache/src$rows.sqlite"
    fi
    if [[ ! -s "$cache/pkg$rows.rcb" ]]; then
        echo "making the package ($rows rows)..." >&2
        "$cli" create "$cache/pkg$rows.rcb" --sqlite "$cache/src$rows.sqlite" \
            --query 'SELECT * FROM big'
    fi
}

# --- timing helpers ---------------------------------------------------------------------------

now() { date +%s.%N; }
# wall SETUP COMMAND: runs SETUP, then times COMMAND (output discarded); seconds.
wall() {
    bash -c "$1"
    local start end
    start=$(now)
    bash -c "$2" >/dev/null
    end=$(now)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}
# peak RSS in MB and wall seconds of COMMAND.
peak() {
    /usr/bin/time -f "%e %M" -o "$work/peak" bash -c "$1" >/dev/null
    awk '{ printf "%.3f %.0f", $1, $2 / 1024 }' "$work/peak"
}
rss() { awk '/^VmRSS/ { printf "%.0f", $2 / 1024 }' "/proc/$viewer_pid/status"; }

results=()
# result NAME SECONDS BASELINE GOAL RSS_MB [NOTE]; GOAL is x<ratio to the baseline> or s<seconds>
result() { results+=("$1|$2|$3|$4|$5|${6:-}"); }

# --- the probe --------------------------------------------------------------------------------

coproc PROBE { "$probe"; }
ask() {
    echo "$1" >&"${PROBE[1]}"
    local answer
    IFS= read -r answer <&"${PROBE[0]}"
    echo "$answer"
}
# field NAME ANSWER: the value of NAME=... in a probe answer.
field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$2"; }
seconds() { awk -v ms="$1" 'BEGIN { printf "%.3f", ms / 1000 }'; }
# step NAME ANSWER [plain]: stops the run when the probe did not see the frame, or saw it blank
# (two colours at most) where content was expected; "plain" accepts a blank frame.
check() {
    if [[ "$2" != ok* ]]; then
        echo "screen_bench: $1: $2" >&2
        import -window root "${TMPDIR:-/tmp}/screen-bench-failure.png" 2>/dev/null || true
        exit 1
    fi
    local colors
    colors=$(field colors "$2")
    if [[ -z "${3:-}" && -n "$colors" && "$colors" -le 2 ]]; then
        echo "screen_bench: $1: the frame is blank ($2)" >&2
        exit 1
    fi
}
frame_seconds() { seconds "$(field frame "$1")"; }

# --- the viewer -------------------------------------------------------------------------------

start_viewer() {
    local home=$work/home
    rm -rf "$home" "$work/paint.log"
    mkdir -p "$home/runtime"
    chmod 700 "$home/runtime"
    (cd "$work" && HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
        XDG_RUNTIME_DIR=$home/runtime ROWCRATE_PAINT_LOG=$work/paint.log QT_QPA_PLATFORM=xcb \
        exec "$viewer" >"$work/viewer.out" 2>&1) &
    viewer_pid=$!
    ask "log $work/paint.log" >/dev/null
    wait_for_window '^Open$' >/dev/null
    # No window manager runs: size the main window as a maximised one would be.
    local w
    for w in $(xdotool search --name '^Rowcrate Viewer( - .*)?$'); do xdotool windowsize "$w" 1366 800; done
    main_window=$(for w in $(xdotool search --name '^Rowcrate Viewer( - .*)?$'); do
        if xprop -id "$w" WM_PROTOCOLS 2>/dev/null | grep -q _NET_WM_PING; then echo "$w"; fi
    done | head -1)
}

wait_for_window() {
    local i id
    for ((i = 0; i < 200; i++)); do
        id=$(xdotool search --name "$1" 2>/dev/null | head -1 || true)
        [[ -n "$id" ]] && { echo "$id"; return; }
        sleep 0.1
    done
    echo "screen_bench: no window $1" >&2
    exit 1
}

stop_viewer() {
    kill "$viewer_pid" 2>/dev/null || true
    wait "$viewer_pid" 2>/dev/null || true
    viewer_pid=
}

# The last paint-log line matching a pattern.
last_line() { grep -a -- "$1" "$work/paint.log" | tail -1; }
# Centre of the "rect=" of a line.
centre() { sed -n 's/^[^ ]* rect=\([-0-9]*\),\([-0-9]*\),\([0-9]*\),\([0-9]*\) .*/\1 \2 \3 \4/p' <<<"$1" |
    awk '{ printf "%d %d\n", $1 + $3 / 2, $2 + $4 / 2 }'; }

# Types the package's path into the start-up (or "Load Rowcrate package") dialog; the timed
# Return key follows.
type_into_open_dialog() {
    xdotool windowfocus --sync "$(wait_for_window '^Open$')"
    xdotool type --delay 5 "$1"
    sleep 0.3
}

# --- steps ------------------------------------------------------------------------------------

open_package() { # ROWS
    local rows=$1 answer ping
    type_into_open_dialog "$cache/pkg$rows.rcb"
    ask "ping $main_window 10" >/dev/null
    ask "key Return" >/dev/null
    answer=$(ask "frame \"grid grdResults rows=$rows first=0 .*cells=.[|]customer 7919[|]\" 900000")
    ping=$(ask "pingstop")
    check "open $rows" "$answer"
    echo "$(frame_seconds "$answer") $(seconds "$(field longest "$ping")")"
}

session_1m() {
    local rows=1000000 answer line x y header_y ping expected out
    start_viewer
    local rss_start
    rss_start=$(rss)
    read -r open_s open_block < <(open_package $rows)
    result "open: first rows painted" "$open_s" "$base_open" x1.0 "$(rss)" \
        "event loop blocked up to ${open_block} s; ${rss_start} MB before"

    # Sort on "name" (model column 1), ascending: NULLs first.
    line=$(last_line "grid grdResults rows=$rows ")
    x=$(grep -o 'columns=[^ ]*' <<<"$line" | tr ';=' '\n\n' | awk -F: '$1 == 1 { print $2 + $3 / 2 }')
    header_y=$(grep -o 'header=[^ ]*' <<<"$line" | cut -d= -f2 | awk -F, '{ print $2 + $4 / 2 }')
    ask "ping $main_window 10" >/dev/null
    ask "click ${x%.*} ${header_y%.*}" >/dev/null
    answer=$(ask "frame \"grid grdResults rows=$rows first=0 sort=1A .*cells=.[^|]*[|][|]\" 120000")
    ping=$(ask "pingstop")
    check "sort" "$answer"
    result "sort text column (name)" "$(frame_seconds "$answer")" "$base_sort" x1.0 "$(rss)" \
        "blocked up to $(seconds "$(field longest "$ping")") s"

    # Filter: the bar, then "00048271" typed at 8 keys a second.
    check "filter bar" "$(ask "key ctrl+shift+f")"
    check "filter bar" "$(ask 'frame "edit edtFilter " 10000')"
    expected=$(sqlite3 "$cache/src$rows.sqlite" "SELECT count(*) FROM big WHERE instr(name, '00048271') OR instr(city, '00048271') OR instr(code, '00048271')")
    ask "ping $main_window 10" >/dev/null
    answer=$(ask 'keystrokes "00048271" 125 "edit edtFilter text=\"" 120000')
    local echo_longest
    echo_longest=$(seconds "$(field longest "$answer")")
    check "filter keys" "$answer"
    answer=$(ask "frame \"grid grdResults rows=$expected first=0 .*cells=.*00048271\" 120000")
    ping=$(ask "pingstop")
    check "filter result" "$answer"
    result "filter: result after last key" "$(frame_seconds "$answer")" - s0.5 "$(rss)" \
        "$expected rows"
    result "filter: longest key blocked" "$(seconds "$(field longest "$ping")")" - s0.1 "" \
        "longest key to echo ${echo_longest} s"
    check "filter closed" "$(ask "key Escape")"
    check "filter closed" "$(ask "frame \"grid grdResults rows=$rows \" 60000")"

    # Print results: the settings dialog, OK, page 1 of the preview.
    read -r x y < <(centre "$(last_line "button actPrintGrid enabled=1")")
    check "print settings" "$(ask "click $x $y")"
    check "print settings" "$(ask 'frame "win=frmReportSettings button btnOK" 20000')"
    ask "ping $main_window 10" >/dev/null
    check "print" "$(ask "key Return")"
    answer=$(ask 'frame "pages pnlPages page=1 " 300000')
    ping=$(ask "pingstop")
    check "print" "$answer"
    result "print: page 1 of the preview" "$(frame_seconds "$answer")" - s1.0 "$(rss)" \
        "blocked up to $(seconds "$(field longest "$ping")") s"
    line=$(last_line "win=frmPreview pages pnlPages")
    read -r x y w h < <(sed -n 's/^[^ ]* rect=\([-0-9]*\),\([-0-9]*\),\([0-9]*\),\([0-9]*\) .*/\1 \2 \3 \4/p' <<<"$line")
    check "close preview" "$(ask "key Escape")"
    answer=$(ask "quiet 300 60000")
    check "close preview" "$answer"
    result "close the preview" "$(seconds "$(field last "$answer")")" - "" "$(rss)"

    # Exports: .xls, then .xlsx.
    local format mnemonic
    for format in xls xlsx; do
        mnemonic=alt+e # "&Excel file"
        [[ $format == xlsx ]] && mnemonic=alt+w # "Excel &workbook (.xlsx)"
        out=$work/out.$format
        read -r x y < <(centre "$(last_line "button actExport enabled=1")")
        check "export dialog" "$(ask "click $x $y")"
        check "export dialog" "$(ask 'frame "win=frmExportDataset button btnOK" 20000')"
        sleep 0.3
        xdotool key "$mnemonic"
        read -r x y < <(centre "$(last_line "win=frmExportDataset edit edtExportFileName")")
        xdotool mousemove "$x" "$y" click 1 key ctrl+a
        xdotool type --delay 5 "$out"
        sleep 0.3
        ask "ping $main_window 10" >/dev/null
        check "export $format" "$(ask "key Return")"
        answer=$(ask "file \"$out\" 600000")
        ping=$(ask "pingstop")
        check "export $format" "$answer"
        eval "export_$format=$(seconds "$(field file "$answer")")"
        eval "export_${format}_block=$(seconds "$(field longest "$ping")")"
        eval "export_${format}_rss=$(rss)"
        ask "quiet 300 60000" >/dev/null
    done
    result "export .xls" "$export_xls" "$base_csv" "" "$export_xls_rss" \
        "blocked up to $export_xls_block s; baseline: sqlite3 CSV"
    result "export .xlsx" "$export_xlsx" "$export_xls" x1.5 "$export_xlsx_rss" \
        "blocked up to $export_xlsx_block s; baseline: the .xls export"

    # Create Rowcrate package: every data set, the file name, Next; ends at the last log line.
    read -r x y < <(centre "$(last_line "button actCreateResultsSetPackage enabled=1")")
    check "wizard" "$(ask "click $x $y")"
    check "wizard" "$(ask 'frame "win=frmCreatePackage label lblResultSetCount text=.1 data set selected" 20000')"
    check "wizard" "$(ask "key Return")"
    check "wizard" "$(ask 'frame "win=frmCreatePackage edit edtFileName" 20000')"
    read -r x y < <(centre "$(last_line "win=frmCreatePackage edit edtFileName")")
    xdotool mousemove "$x" "$y" click 1
    xdotool type --delay 5 "$work/wizard.rcb"
    sleep 0.3
    ask "ping $main_window 10" >/dev/null
    check "wizard" "$(ask "key Return")"
    answer=$(ask 'frame "text mmLog last=.*file size" 600000')
    ping=$(ask "pingstop")
    check "wizard" "$answer"
    result "create package (wizard)" "$(frame_seconds "$answer")" "$base_create" x1.0 "$(rss)" \
        "blocked up to $(seconds "$(field longest "$ping")") s"
    check "wizard finish" "$(ask "key Return")"
    ask "quiet 300 20000" >/dev/null

    # Local SQL.
    read -r x y < <(centre "$(last_line "win=frmMain widget mmSQL")")
    xdotool mousemove "$x" "$y" click 1
    xdotool type --delay 2 "$group_by"
    sleep 0.3
    check "local SQL" "$(ask "key F5")"
    answer=$(ask "frame \"grid grdResults rows=998 first=0 \" 120000")
    check "local SQL" "$answer"
    result "local SQL GROUP BY" "$(frame_seconds "$answer")" "$base_group" x1.0 "$(rss)"

    # Close the query window (Ctrl+W from its grid).
    read -r x y < <(centre "$(last_line "grid grdResults rows=998 ")")
    xdotool mousemove "$x" "$y" click 1
    sleep 0.3
    check "close" "$(ask "key ctrl+w")"
    answer=$(ask 'frame "tabwidget pgcMain count=0 " 60000')
    # With no query window left the tab area is empty: one background colour and a frame.
    check "close" "$answer" plain
    result "close the query window" "$(frame_seconds "$answer")" - "" "$(rss)"
    stop_viewer
}

session_10m() {
    local rows=10000000 answer line x y values ping
    start_viewer
    read -r open_s open_block < <(open_package $rows)
    values=$(grep -a 'win=dlgLoadProgress progress' "$work/paint.log" | grep -o 'value=[0-9]*' | sort -u | wc -l)
    local rss_open
    rss_open=$(rss)
    result "10M open: first rows painted" "$open_s" "$base_open_10m" x1.0 "$rss_open" \
        "blocked up to $open_block s; $values progress values shown"
    result "10M: bytes per cell beyond text" \
        "$(awk -v r="$rss_open" -v t="$text_bytes_10m" -v c=$((rows * 9)) 'BEGIN { printf "%.1f", (r * 1048576 - t) / c }')" \
        - "" "" "(VmRSS - UTF-16 text bytes) / 9 columns incl. the row identifier"

    # A second load of the same package, cancelled 2 s after its progress shows.
    read -r x y < <(centre "$(last_line "button actLoadPackage enabled=1")")
    xdotool mousemove "$((x - 10))" "$y" click 1
    type_into_open_dialog "$cache/pkg$rows.rcb"
    check "10M second open" "$(ask "key Return")"
    check "10M progress" "$(ask 'frame "win=dlgLoadProgress progress" 120000')"
    sleep 2
    read -r x y < <(centre "$(last_line 'win=dlgLoadProgress button  enabled=1 text="Cancel"')")
    ask "ping $main_window 10" >/dev/null
    check "10M cancel" "$(ask "click $x $y")"
    answer=$(ask 'frame "Loading was cancelled" 120000')
    ping=$(ask "pingstop")
    check "10M cancel" "$answer"
    result "10M: Cancel to cancelled" "$(frame_seconds "$answer")" - "" "$(rss)" \
        "blocked up to $(seconds "$(field longest "$ping")") s"
    stop_viewer
}

# --- baselines --------------------------------------------------------------------------------

group_by="SELECT city, count(*) AS n, sum(amount) AS total FROM ds1 GROUP BY city"
baselines() { # ROWS: sets base_* for that size
    local rows=$1 pkg=$cache/pkg$1.rcb
    local files=$work/files$rows
    rm -rf "$files" && mkdir "$files" && (cd "$files" && unzip -q "$pkg")
    base_open=$(wall "rm -rf $work/out" "unzip -q -o $pkg -d $work/out && sqlite3 $work/out/ds1.nx1 'SELECT * FROM ds1'")
    if [[ $rows == 10000000 ]]; then
        base_open_10m=$base_open
        text_bytes_10m=$(sqlite3 "$files/ds1.nx1" "SELECT 2 * (sum(length(name)) + sum(length(city)) + sum(length(code))) FROM ds1")
        return
    fi
    base_sort=$(wall "" "sqlite3 $files/ds1.nx1 'SELECT * FROM ds1 ORDER BY name'")
    base_csv=$(wall "" "sqlite3 -csv $files/ds1.nx1 'SELECT * FROM ds1'")
    base_group=$(wall "" "sqlite3 $files/ds1.nx1 '$group_by'")
    local insert zipped
    insert=$(wall "rm -f $work/base.sqlite" "sqlite3 $work/base.sqlite \"PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;
        ATTACH '$cache/src$rows.sqlite' AS s;
        CREATE TABLE ds1 (SQLROWSUNIQUEIDENTIFIER INTEGER, id INTEGER, name TEXT, city TEXT, amount REAL,
                          qty INTEGER, created DATETIME, code TEXT, day DATE);
        INSERT INTO ds1 SELECT rowid, * FROM s.big;\"")
    zipped=$(wall "rm -f $work/base.zip" "zip -6 -q -j -X $work/base.zip $files/*")
    base_create=$(awk -v a="$insert" -v b="$zipped" 'BEGIN { printf "%.3f", a + b }')
}

cli_figures() { # ROWS
    local rows=$1 pkg=$cache/pkg$1.rcb out
    out=($(peak "\"$cli\" info $pkg"))
    local base=$base_open
    [[ $rows == 10000000 ]] && base=$base_open_10m
    result "rowcrate info ($rows)" "${out[0]}" "$base" x1.0 "${out[1]}" "peak RSS"
    rm -f "$work/cli.rcb"
    out=($(peak "\"$cli\" create $work/cli.rcb --sqlite $cache/src$rows.sqlite --query 'SELECT * FROM big'"))
    if [[ $rows == 10000000 ]]; then
        result "rowcrate create ($rows)" "${out[0]}" - "" "${out[1]}" "peak RSS (goal < 300 MB)"
    else
        result "rowcrate create ($rows)" "${out[0]}" "$base_create" x1.0 "${out[1]}" "peak RSS"
    fi
}

# --- run --------------------------------------------------------------------------------------

for rows in $sizes; do
    ensure_package "$rows"
done
for rows in $sizes; do
    echo "timing $rows rows..." >&2
    baselines "$rows"
    cli_figures "$rows"
    if [[ $rows == 1000000 ]]; then
        session_1m
    elif [[ $rows == 10000000 ]]; then
        session_10m
    fi
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

echo
echo "Screen benchmark: $(nproc) cores; load average before $load_before, after $load_after"
echo "Times in seconds from the user's action to the frame on the screen; RSS of the viewer after the step."
printf '%-34s %9s %9s %7s %7s %7s  %s\n' "step" "viewer" "baseline" "ratio" "goal" "RSS MB" "note"
for line in "${results[@]}"; do
    IFS='|' read -r name value base goal rss note <<<"$line"
    awk -v n="$name" -v v="$value" -v b="$base" -v g="$goal" -v r="$rss" -v note="$note" 'BEGIN {
        ratio = (b == "-" || b == "" || b + 0 == 0) ? "-" : sprintf("%.2f", v / b)
        verdict = ""; shown = "-"
        if (g ~ /^x/) { limit = substr(g, 2) + 0; shown = "<=" substr(g, 2) "x"
                        verdict = (ratio != "-" && ratio + 0 <= limit) ? "met" : "MISSED" }
        if (g ~ /^s/) { limit = substr(g, 2) + 0; shown = "<=" substr(g, 2) "s"
                        verdict = (v + 0 <= limit) ? "met" : "MISSED" }
        printf "%-34s %9s %9s %7s %7s %7s  %s%s\n", n, v, b == "" ? "-" : b, ratio, shown,
               r == "" ? "-" : r, verdict, note == "" ? "" : " (" note ")"
    }'
done
