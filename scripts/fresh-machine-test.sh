#!/usr/bin/env bash
# Times the README's test command on a fresh Debian 12: debootstraps a minimal bookworm into DIR
# (removed first), copies the committed tree of this checkout into it and runs
# `bash scripts/run-tests.sh` there as root, from installing the Debian packages to the last
# test, with an empty ccache. On a shared machine it holds the machine-wide compile lock for the
# whole run (ROWCRATE_LOCK, default /tmp/rowcrate-compile.lock, when that file exists).
# Needs root, debootstrap and the network. Prints the elapsed time and the load average.
# Usage: scripts/fresh-machine-test.sh [DIR]      (default /var/tmp/rowcrate-fresh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-/var/tmp/rowcrate-fresh}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
lock=${ROWCRATE_LOCK:-/tmp/rowcrate-compile.lock}

unmount() {
  for m in dev/shm dev/pts dev sys proc; do
    mountpoint -q "$dir/$m" && umount -l "$dir/$m"
  done
  return 0
}
unmount
rm -rf "$dir"
echo "fresh-machine-test: debootstrap bookworm into $dir"
debootstrap --variant=minbase bookworm "$dir" "$mirror" >/dev/null
trap unmount EXIT
mount -t proc proc "$dir/proc"
mount -t sysfs sys "$dir/sys"
mount --bind /dev "$dir/dev"
mount --bind /dev/pts "$dir/dev/pts"
mount -t tmpfs shm "$dir/dev/shm"
cp /etc/resolv.conf "$dir/etc/resolv.conf"
# An installed system names itself "localhost"; a bare debootstrap tree has no hosts file.
printf '127.0.0.1\tlocalhost\n::1\tlocalhost ip6-localhost ip6-loopback\n' >"$dir/etc/hosts"
mkdir -p "$dir/src"
git -C "$root" archive HEAD | tar -x -C "$dir/src"

run=(chroot "$dir" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
  bash -c 'cd /src && bash scripts/run-tests.sh')
[[ -e "$lock" ]] && run=(flock "$lock" "${run[@]}")
echo "fresh-machine-test: start $(date +%T), load $(cut -d' ' -f1-3 /proc/loadavg)"
start=$(date +%s)
status=0
"${run[@]}" >"$dir.log" 2>&1 || status=$?
elapsed=$(($(date +%s) - start))
echo "fresh-machine-test: exit $status after $((elapsed / 60)) min $((elapsed % 60)) s," \
  "load $(cut -d' ' -f1-3 /proc/loadavg); output in $dir.log"
exit $status
