#!/usr/bin/env bash
# The mount's tree against extraction of the same archive:
#
#   find    find MOUNT | wc -l on chains of folders 5,000, 10,000 and 20,000
#           deep (a small file in the last); against
#           'pellory-cli extract' of the same archive
#   tries   mount and extract of the loop and shared-folder archives (the
#           same message and exit status), and a folder of 301 names of which
#           150 are longer than a file name may be (listed whole, the long
#           ones left out), and the lines reported for a folder that lists
#           one file 3,000,000 times
#
# Wall-clock seconds, the best of $RUNS runs, each find on a fresh mount, with
# the CPU seconds of that run (find and the server, or extract): on a shared
# machine the wall time also counts waits for a core.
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
# The benchmarks are built only when asked for.
cmake -S "$root" -B "$build" -DPELLORY_BUILD_BENCH=ON >/dev/null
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
trap 'unmount; rm -rf "$out" "$out.time"' EXIT

# Wall and CPU seconds of one run of a command: "wall cpu" (user + system).
clocked() {
  /usr/bin/time -f "%e %U %S" -o "$out.time" "$@" >/dev/null
  awk '{printf "%s %.2f\n", $1, $2 + $3}' "$out.time"
}

# find on a fresh foreground mount: "wall cpu", the CPU of find and the server.
find_run() {  # archive, expected count
  unmount
  "$cli" mount --foreground "$1" "$mnt" 2>/dev/null &
  local server=$!
  for _ in $(seq 100); do mounted && break; sleep 0.05; done
  local run n
  run=$(clocked sh -c "n=\$(find '$mnt' | wc -l); [ \$n -eq $2 ]") || { echo "find saw the wrong count" >&2; exit 1; }
  local ticks
  ticks=$(awk '{print $14 + $15}' "/proc/$server/stat")
  unmount
  wait "$server" || true
  echo "$run" | awk -v t="$ticks" -v hz="$(getconf CLK_TCK)" '{printf "%s %.2f\n", $1, $2 + t / hz}'
}

extract_run() {  # archive
  rm -rf "$out"
  clocked "$cli" extract --overwrite=all "$1" "$out"
  rm -rf "$out"
}

# best CMD...: the run with the least wall time of $RUNS.
best() {
  local run fastest=""
  for _ in $(seq "$RUNS"); do
    run=$("$@")
    if [ -z "$fastest" ] || awk -v a="${run% *}" -v b="${fastest% *}" 'BEGIN{exit !(a < b)}'; then fastest=$run; fi
  done
  echo "$fastest"
}

echo "== seconds (wall, and CPU of every process involved), best of $RUNS; $(uptime | sed 's/.*load/load/')"
printf "%-20s %18s %18s %14s\n" "" "find mount" "extract" "ratio"
for depth in $DEPTHS; do
  archive="$data/chain-$depth.kvres"
  # The mount point, each folder and the file.
  m=$(best find_run "$archive" $((1 + depth + 1)))
  e=$(best extract_run "$archive")
  printf "%-20s %8s (cpu %5s) %8s (cpu %5s) %6s (cpu %5s)\n" "chain $depth deep" ${m% *} ${m#* } ${e% *} ${e#* } \
    "$(awk -v a="${m% *}" -v b="${e% *}" 'BEGIN{printf "%.2f", a / b}')" \
    "$(awk -v a="${m#* }" -v b="${e#* }" 'BEGIN{printf "%.2f", a / b}')"
done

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
"$cli" mount --foreground "$data/repeated.kvres" "$mnt" 2>"$out.log" &
server=$!
for _ in $(seq 100); do mounted && break; sleep 0.05; done
echo "repeated.kvres: ls lists $(ls "$mnt/many" | wc -l) name(s); $(grep -c . "$out.log" || true) line(s) reported:"
unmount
wait "$server" || true
sed 's/^/  /' "$out.log"
rm -f "$out.log"
echo "== done; $(uptime | sed 's/.*load/load/')"
