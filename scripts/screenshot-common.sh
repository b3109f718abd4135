# shellcheck shell=bash
# Sourced by screenshot scripts: the start-up they share. After
# `screenshot_start NAME "$@"` the script runs under Xvfb (1366 x 800) with
#   $root      the work tree (set by the caller before sourcing),
#   $viewer    the built viewer (build/release, else build/relwithdebinfo; or ROWCRATE_VIEWER),
#   $packages  /tmp/packages holding demo.rcb (a neutral folder, so no build or work-tree path
#              shows in the window),
#   $home      a fresh HOME and XDG folders (a first run), removed on exit.
screenshot_start() {
    local name=$1
    shift
    if [[ "${1:-}" != --inside ]]; then
        exec xvfb-run -a -s "-screen 0 1366x800x24" "$0" --inside
    fi
    viewer=${ROWCRATE_VIEWER:-}
    if [[ -z "$viewer" ]]; then
        local type
        for type in release relwithdebinfo; do
            if [[ -x "$root/build/$type/rowcrate-viewer" ]]; then
                viewer="$root/build/$type/rowcrate-viewer"
                break
            fi
        done
    fi
    if [[ ! -x "$viewer" ]]; then
        echo "$name: no viewer built (bash scripts/build.sh)" >&2
        exit 1
    fi
    packages=/tmp/packages
    mkdir -p "$packages"
    cp "$root/examples/demo.rcb" "$packages/demo.rcb"
    home=$(mktemp -d)
    trap 'rm -rf "$home"' EXIT
    mkdir -m 700 "$home/runtime"
    export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share
    export XDG_RUNTIME_DIR=$home/runtime
}
