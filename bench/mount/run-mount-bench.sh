#!/usr/bin/env bash
# The mount side by side with fuse-zip and archivemount on a zip of the same
# tree (made with zip -r from an extraction), and with pellory-cli's own
# commands. Usage: bench/mount/run-mount-bench.sh [BUILD_DIR]   (default: build)
#
#   ready   the mount command has returned and stat of the mount point answers,
#           on the 1,000,000-entry archive; ours against 'pellory-cli info'
#   find    find MOUNT -type f | wc -l on that archive
#   cat     cat of a 200 MB zlib entry in 64 KiB chunks; against 'pellory-cli cat'
#   cp -r   20,000 files of 8 KiB in 200 folders; against 'pellory-cli extract'
#           and, as the floor, cp -r of the same files from a tmpfs (no FUSE)
#
# Wall-clock seconds, the best of $RUNS runs ($PEER_RUNS for the peers, which
# are slow), each on a fresh mount (the archives themselves stay in the page
# cache for everyone). A peer step that takes longer than $PEER_TIMEOUT
# seconds is stopped and shown as ">N" (mounting) or "failed(N s)".
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
RUNS="${RUNS:-3}"
PEER_RUNS="${PEER_RUNS:-1}"
PEER_TIMEOUT="${PEER_TIMEOUT:-120}"
cli="$build/bin/pellory-cli"
index_data="$build/bench-data"
extract_data="$build/bench-extract-data"
data="$build/bench-mount-data"
mnt="$build/bench-mount-point"
out="$build/bench-mount-out"

for tool in fuse-zip archivemount fusermount3 zip; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh --tests)" >&2; exit 2; }
done
# The benchmarks are built only when asked for.
cmake -S "$root" -B "$build" -DPELLORY_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target pellory-cli make_bench_archives make_extract_bench
"$build/bench/make_bench_archives" "$index_data" >/dev/null
"$build/bench/extract/make_extract_bench" "$extract_data" >/dev/null
mkdir -p "$data" "$mnt"

# The peers' zips: the trees pellory-cli extracts, zipped with zip -r.
zip_of() {  # archive, zip
  [ -f "$2" ] && return
  echo "== zipping an extraction of $1 (first run only)"
  rm -rf "$out" && "$cli" extract --overwrite=all "$1" "$out" >/dev/null
  (cd "$out" && zip -q -r "$2.part" .) && mv "$2.part" "$2"
  rm -rf "$out"
}
zip_of "$index_data/index.kvres" "$data/index.zip"
zip_of "$extract_data/big-chunked.kvres" "$data/big.zip"
zip_of "$extract_data/many.kvres" "$data/many.zip"

now() { date +%s.%N; }
mounted() { grep -q " $mnt " /proc/self/mountinfo; }
# The process serving the current mount: a peer may go on tearing down its
# tree for seconds after the unmount, and must not run into the next step.
server=""
unmount() {
  for _ in $(seq 100); do
    mounted || break
    fusermount3 -u "$mnt" 2>/dev/null || sleep 0.1
  done
  mounted && { fusermount3 -uz "$mnt" 2>/dev/null || true; }
  if [ -n "$server" ]; then
    for _ in $(seq 600); do [ -d "/proc/$server" ] || break; sleep 0.1; done
    if [ -d "/proc/$server" ]; then kill "$server" 2>/dev/null || true; fi
    server=""
  fi
  return 0
}
shm=/dev/shm/pellory-bench-many
trap 'unmount; rm -rf "$out" "$shm"' EXIT

# mount KIND SOURCE: mounts at $mnt and waits until stat answers.
mount_with() {
  case "$1" in
    ours) "$cli" mount "$2" "$mnt" ;;
    fuse-zip) timeout "$PEER_TIMEOUT" fuse-zip -r "$2" "$mnt" ;;
    archivemount) timeout "$PEER_TIMEOUT" archivemount -o readonly "$2" "$mnt" ;;
  esac
  local name="$1"
  [ "$name" = ours ] && name=pellory-cli
  server="$(pgrep -n -x "$name" || true)"
  stat "$mnt" >/dev/null && mounted
}

# timed KIND SOURCE STEP: the best wall time of STEP (a shell snippet using
# $mnt) over $RUNS fresh mounts; "ready" times the mount itself.
timed() {
  local kind="$1" source="$2" step="$3" best="" t0 t1 took limit=""
  local runs="$RUNS"
  [ "$kind" != ours ] && limit="timeout $PEER_TIMEOUT" && runs="$PEER_RUNS"
  for _ in $(seq "$runs"); do
    unmount
    rm -rf "$out"
    t0=$(now)
    if ! mount_with "$kind" "$source"; then echo ">$PEER_TIMEOUT"; return; fi
    if [ "$step" != ready ]; then
      t0=$(now)
      if ! $limit bash -c "$step" >/dev/null 2>&1; then
        t1=$(now)
        echo "failed($(awk -v a="$t0" -v b="$t1" 'BEGIN{printf "%.2f", b - a}')s)"
        unmount
        return
      fi
    fi
    t1=$(now)
    took=$(awk -v a="$t0" -v b="$t1" 'BEGIN{printf "%.3f", b - a}')
    if [ -z "$best" ] || awk -v a="$took" -v b="$best" 'BEGIN{exit !(a < b)}'; then best=$took; fi
  done
  unmount
  echo "$best"
}

# plain CMD...: the best wall time of a pellory-cli command.
plain() {
  local best="" t0 t1 took
  for _ in $(seq "$RUNS"); do
    rm -rf "$out"
    t0=$(now)
    "$@" >/dev/null
    t1=$(now)
    took=$(awk -v a="$t0" -v b="$t1" 'BEGIN{printf "%.3f", b - a}')
    if [ -z "$best" ] || awk -v a="$took" -v b="$best" 'BEGIN{exit !(a < b)}'; then best=$took; fi
  done
  echo "$best"
}

export mnt out
row() { printf "%-34s %14s %14s %14s %14s\n" "$@"; }
echo
echo "== wall s, best of $RUNS, peers best of $PEER_RUNS (stopped after ${PEER_TIMEOUT}s); $(uptime | sed 's/.*load/load/')"
row "" "pellory mount" "pellory-cli" "fuse-zip" "archivemount"
row "ready, 1M entries (cli: info)" \
  "$(timed ours "$index_data/index.kvres" ready)" "$(plain "$cli" info "$index_data/index.kvres")" \
  "$(timed fuse-zip "$data/index.zip" ready)" "$(timed archivemount "$data/index.zip" ready)"
count='n=$(find "$mnt" -type f | wc -l); [ "$n" -eq 1000000 ]'
row "find -type f | wc -l, 1M entries" \
  "$(timed ours "$index_data/index.kvres" "$count")" "-" \
  "$(timed fuse-zip "$data/index.zip" "$count")" "$(timed archivemount "$data/index.zip" "$count")"
cat_step='cat "$mnt/big.txt" > /dev/null'
row "cat 200 MB chunked zlib (cli: cat)" \
  "$(timed ours "$extract_data/big-chunked.kvres" "$cat_step")" \
  "$(plain "$cli" cat "$extract_data/big-chunked.kvres" big.txt)" \
  "$(timed fuse-zip "$data/big.zip" "$cat_step")" "$(timed archivemount "$data/big.zip" "$cat_step")"
copy_step='cp -r "$mnt" "$out" && [ "$(find "$out" -type f | wc -l)" -eq 20000 ]'
row "cp -r 20,000 x 8 KiB (cli: extract)" \
  "$(timed ours "$extract_data/many.kvres" "$copy_step")" \
  "$(plain "$cli" extract --overwrite=all "$extract_data/many.kvres" "$out")" \
  "$(timed fuse-zip "$data/many.zip" "$copy_step")" "$(timed archivemount "$data/many.zip" "$copy_step")"
# cp -r's own cost, to the same target: the tree from a tmpfs, no FUSE.
floor="-"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  rm -rf "$shm" && cp -r "$extract_data/many" "$shm"
  floor="$(plain cp -r "$shm" "$out")"
  rm -rf "$shm"
fi
echo "cp -r of the same 20,000 files from tmpfs (no FUSE): $floor s"
echo "== done; $(uptime | sed 's/.*load/load/')"
