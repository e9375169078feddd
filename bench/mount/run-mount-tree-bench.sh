#!/usr/bin/env bash
# The mount's tree against extraction of the same archive:
#
#   find    find MOUNT | wc -l on chains of folders 5,000, 10,000 and 20,000
#           deep (a small file in the last); against
#           'pellory-cli extract' of the same archive
#   tries   mount and extract of the loop and shared-folder archives (the
#           same message and exit status), and a folder of 301 names of which
#           150 are longer than a file name may be (listed whole, the long
#           ones left out)
#
# Wall-clock seconds, the best of $RUNS runs, each find on a fresh mount.
# Usage: bench/mount/run-mount-tree-bench.sh [BUILD_DIR]   (default: build)
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
RUNS="${RUNS:-3}"
DEPTHS="${DEPTHS:-5000 10000 20000}"
cli="$build/bin/pellory-cli"
data="$build/bench-mount-tree-data"
mnt="$build/bench-mount-tree-point"
out="$build/bench-mount-tree-out"

command -v fusermount3 >/dev/null || { echo "missing fusermount3" >&2; exit 2; }
cmake --build "$build" --target pellory-cli make_mount_tree_bench
"$build/bench/mount/make_mount_tree_bench" "$data" >/dev/null
mkdir -p "$mnt"

now() { date +%s.%N; }
mounted() { grep -q " $mnt " /proc/self/mountinfo; }
unmount() {
  for _ in $(seq 100); do
    mounted || return 0
    fusermount3 -u "$mnt" 2>/dev/null || sleep 0.1
  done
  fusermount3 -uz "$mnt" 2>/dev/null || true
}
trap 'unmount; rm -rf "$out"' EXIT

# best CMD...: the best wall time of a command over $RUNS runs; "before"
# runs ahead of each (untimed).
before=":"
best() {
  local fastest="" t0 t1 took
  for _ in $(seq "$RUNS"); do
    eval "$before"
    t0=$(now)
    "$@" >/dev/null
    t1=$(now)
    took=$(awk -v a="$t0" -v b="$t1" 'BEGIN{printf "%.3f", b - a}')
    if [ -z "$fastest" ] || awk -v a="$took" -v b="$fastest" 'BEGIN{exit !(a < b)}'; then fastest=$took; fi
  done
  echo "$fastest"
}

found() {  # expected count
  local n
  n=$(find "$mnt" | wc -l)
  [ "$n" -eq "$1" ] || { echo "find saw $n entries, not $1" >&2; return 1; }
}

echo "== wall s, best of $RUNS; $(uptime | sed 's/.*load/load/')"
printf "%-28s %12s %12s %8s\n" "" "find mount" "extract" "ratio"
for depth in $DEPTHS; do
  archive="$data/chain-$depth.kvres"
  # The mount point, each folder and the file.
  entries=$((1 + depth + 1))
  before="unmount; \"$cli\" mount \"$archive\" \"$mnt\""
  mount_find=$(best found "$entries")
  unmount
  before="rm -rf \"$out\""
  extract=$(best "$cli" extract --overwrite=all "$archive" "$out")
  rm -rf "$out"
  printf "%-28s %12s %12s %8s\n" "chain $depth deep" "$mount_find" "$extract" \
    "$(awk -v a="$mount_find" -v b="$extract" 'BEGIN{printf "%.2f", a / b}')"
done
before=":"

echo "== tries"
try() {  # archive
  local m e
  m=$("$cli" mount "$data/$1" "$mnt" 2>&1; echo "exit $?")
  unmount
  e=$("$cli" extract --overwrite=all "$data/$1" "$out" 2>&1; echo "exit $?")
  rm -rf "$out"
  echo "$1: mount: $(echo "$m" | tr '\n' ' ')"
  echo "$1: extract: $(echo "$e" | tr '\n' ' ')"
}
try cycle.kvres
try shared.kvres
"$cli" mount "$data/long-names.kvres" "$mnt"
echo "long-names.kvres: ls lists $(ls "$mnt" | wc -l) of 301 names ($(ls "$mnt" | awk 'length > 255' | wc -l) longer than 255 bytes)"
unmount
"$cli" extract --overwrite=all "$data/long-names.kvres" "$out" 2>/dev/null || true
echo "long-names.kvres: extract writes $(ls "$out" | wc -l) files"
rm -rf "$out"
echo "== done; $(uptime | sed 's/.*load/load/')"
