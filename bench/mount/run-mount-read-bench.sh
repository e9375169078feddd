#!/usr/bin/env bash
# Reading through the mount: speed, the server's memory and temporary disk,
# and damaged entries under several readers.
# Usage: bench/mount/run-mount-read-bench.sh [BUILD_DIR]   (default: build)
#
#   cat      one 256 MiB entry in one zlib chunk, and 200 MB in 64 KiB chunks:
#            cat through a fresh mount against 'pellory-cli cat' (wall
#            seconds, best of $RUNS)
#   memory   4 cats of the one-chunk entry at once, and 8 readers of the
#            chunked one from offsets 20 MB apart: the server's peak RSS
#            (VmHWM) against --cache (64 MiB) + 32 MiB
#   spill    two streams claiming 4,000,000,000 bytes each in a 15 MB archive:
#            a 1-byte read of each, then both read whole at once with
#            --spill=$SPILL; the peak of the server's spill files (their sizes,
#            sampled every 20 ms) against the limit
#   damaged  32 MiB entries (stored, chunked, one stream) whose CRC does not
#            match, each run on a fresh mount: reader A reads 8 MiB, reader B
#            opens and reads 64 KiB from 0, then both read to the end; and two
#            cats started together. A run counts when every reader failed.
#            With the default cache (the entries fit: the open fails) and with
#            --cache=16M (they do not: checked as they are read).
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
RUNS="${RUNS:-3}"
TRIES="${TRIES:-10}"
SPILL="${SPILL:-1G}"
SECTIONS="${SECTIONS:-cat memory spill damaged}"  # which parts to run
cli="$build/bin/pellory-cli"
data="$build/bench-mount-read-data"
mnt="$build/bench-mount-read-point"
spilldir="$build/bench-mount-read-tmp"

command -v fusermount3 >/dev/null || { echo "missing fusermount3" >&2; exit 2; }
# The benchmarks are built only when asked for.
cmake -S "$root" -B "$build" -DPELLORY_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target pellory-cli make_mount_read_bench >/dev/null
"$build/bench/mount/make_mount_read_bench" "$data" >/dev/null
mkdir -p "$mnt" "$spilldir"
: >"$build/bench-mount-read.log"

server=""
mounted() { grep -q " $mnt " /proc/self/mountinfo; }
# mount ARCHIVE [OPTIONS...]: serves in the foreground in the background.
mount_it() {
  local archive="$1"; shift
  TMPDIR="$spilldir" "$cli" mount --foreground "$@" "$archive" "$mnt" 2>>"$build/bench-mount-read.log" &
  server=$!
  for _ in $(seq 500); do mounted && return 0; sleep 0.01; done
  echo "the mount did not come up" >&2; exit 1
}
unmount() {
  [ -n "$server" ] || return 0
  fusermount3 -u "$mnt" 2>/dev/null || kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  server=""
}
trap 'touch /tmp/.mrb-done; unmount' EXIT
now() { date +%s.%N; }
span() { awk -v a="$1" -v b="$2" 'BEGIN{print b - a}'; }
best() { sort -g | head -1; }

want() { [[ " $SECTIONS " == *" $1 "* ]]; }

if want cat; then
# cat_pair ARCHIVE ENTRY: best of $RUNS for pellory-cli cat and cat of a fresh mount.
cat_pair() {
  local cli_best mount_best
  cli_best=$(for _ in $(seq "$RUNS"); do
    t0=$(now); "$cli" cat "$1" "$2" >/dev/null; t1=$(now); span "$t0" "$t1"
  done | best)
  mount_best=$(for _ in $(seq "$RUNS"); do
    mount_it "$1" >&2
    t0=$(now); cat "$mnt/$2" >/dev/null; t1=$(now)
    unmount >&2
    span "$t0" "$t1"
  done | best)
  printf "%-12s pellory-cli cat %.2f s, cat of the mount %.2f s: %.2fx (goal at most 1.5x)\n" "$2" \
    "$cli_best" "$mount_best" "$(awk -v a="$mount_best" -v b="$cli_best" 'BEGIN{print a / b}')"
}
echo "== cat: 256 MiB in one zlib chunk; 200 MB in 64 KiB chunks"
cat_pair "$data/one-chunk.kvres" one.bin
cat_pair "$data/chunks.kvres" chunks.bin
fi

if want memory; then
echo "== memory: --cache 64M (goal: peak RSS at most 96 MiB)"
mount_it "$data/one-chunk.kvres"
pids=()
for i in 1 2 3 4; do (sleep "0.0$i"; cat "$mnt/one.bin" | md5sum >"/tmp/.mrb-sum$i") & pids+=($!); done
wait "${pids[@]}"
hwm=$(awk '/VmHWM/{print $2}' "/proc/$server/status")
unmount
sums=$(cat /tmp/.mrb-sum{1,2,3,4} | sort -u | wc -l)
printf "4 cats of one.bin (256 MiB, one chunk):           peak RSS %d MiB; readers agreeing: %s\n" \
  $((hwm / 1024)) "$([ "$sums" = 1 ] && echo yes || echo NO)"
mount_it "$data/chunks.kvres"
pids=()
for i in 1 2 3 4 5 6 7 8; do tail -c +$((i * 20000000)) "$mnt/chunks.bin" >/dev/null & pids+=($!); done
wait "${pids[@]}"
hwm=$(awk '/VmHWM/{print $2}' "/proc/$server/status")
unmount
printf "8 readers of chunks.bin (64 KiB chunks), offsets 20 MB apart: peak RSS %d MiB\n" $((hwm / 1024))
fi

# The total size of the server's files in the spill folder, now.
spilled() {
  local total=0 f
  for f in /proc/"$server"/fd/*; do
    case "$(readlink "$f" 2>/dev/null)" in
      "$spilldir"/*) total=$((total + $(stat -L -c %s "$f" 2>/dev/null || echo 0))) ;;
    esac
  done
  echo "$total"
}
watch_spill() {  # prints the peak until the file $1 appears
  local peak=0 now_
  while [ ! -e "$1" ]; do
    now_=$(spilled); [ "$now_" -gt "$peak" ] && peak=$now_
    sleep 0.02
  done
  echo "$peak"
}

if want spill; then
echo "== spill: two streams claiming 4 GB each in a 15 MB archive"
mount_it "$data/claimed.kvres"
rm -f /tmp/.mrb-done; watch_spill /tmp/.mrb-done >/tmp/.mrb-peak &
watcher=$!
t0=$(now)
exec 3<"$mnt/a.bin" 4<"$mnt/b.bin"
head -c 1 <&3 >/dev/null; head -c 1 <&4 >/dev/null
t1=$(now)
sleep 1
exec 3<&- 4<&-
touch /tmp/.mrb-done; wait "$watcher" || true
printf "1-byte reads      %.2f s; spilled at most %d MiB (default --spill)\n" "$(span "$t0" "$t1")" \
  $(($(cat /tmp/.mrb-peak) / 1048576))
unmount
mount_it "$data/claimed.kvres" "--spill=$SPILL"
rm -f /tmp/.mrb-done; watch_spill /tmp/.mrb-done >/tmp/.mrb-peak &
watcher=$!
t0=$(now)
(st=0; cat "$mnt/a.bin" >/dev/null 2>&1 || st=$?; echo "a: exit $st") >/tmp/.mrb-a &
ra=$!
(st=0; cat "$mnt/b.bin" >/dev/null 2>&1 || st=$?; echo "b: exit $st") >/tmp/.mrb-b &
rb=$!
wait "$ra" || true
wait "$rb" || true
t1=$(now)
touch /tmp/.mrb-done; wait "$watcher" || true
limit=$(numfmt --from=iec "$SPILL")
printf "whole reads       %.1f s (%s, %s); spilled at most %d MiB, limit %d MiB\n" "$(span "$t0" "$t1")" \
  "$(cat /tmp/.mrb-a)" "$(cat /tmp/.mrb-b)" $(($(cat /tmp/.mrb-peak) / 1048576)) $((limit / 1048576))
unmount
grep -m1 "spill" "$build/bench-mount-read.log" | sed 's/^/  log: /' || true

fi

if want damaged; then
echo "== damaged: $TRIES runs each"
two_readers() {  # FILE: 0 when both readers failed
  local a=0 b=0
  { exec 3<"$1"; } 2>/dev/null || return 0   # the open failed: no reader got a byte
  { exec 4<"$1"; } 2>/dev/null || { exec 3<&-; return 0; }
  dd bs=64K count=128 <&3 >/dev/null 2>&1 || a=1
  dd bs=64K count=1 <&4 >/dev/null 2>&1 || b=1
  cat <&3 >/dev/null 2>&1 || a=1
  cat <&4 >/dev/null 2>&1 || b=1
  exec 3<&- 4<&-
  [ "$a" = 1 ] && [ "$b" = 1 ]
}
two_cats() {
  local a b
  cat "$1" >/dev/null 2>&1 & a=$!
  cat "$1" >/dev/null 2>&1 & b=$!
  ! wait "$a" && ! wait "$b"
}
for cache in "" "--cache=16M"; do
  for name in stored.bin chunked.bin stream.bin; do
    for kind in two_readers two_cats; do
      failed=0
      for _ in $(seq "$TRIES"); do
        mount_it "$data/damaged.kvres" $cache
        if "$kind" "$mnt/$name"; then failed=$((failed + 1)); fi
        unmount
      done
      printf "%-12s %-12s %-12s every reader failed in %d of %d runs\n" "${cache:-default}" "$name" "$kind" \
        "$failed" "$TRIES"
    done
  done
done
fi
