#!/usr/bin/env bash
# Both cores against the fastest single-core peers, side by side: wall-clock
# seconds, median of $RUNS runs taken in turn (ours, peer, ours, peer, ...),
# so that a change of load on the machine hits both alike.
# Usage: bench/extract/run-parallel-bench.sh [BUILD_DIR]   (default: build)
#
#   test 24 x 4 MB zlib, one core pellory-cli test --jobs 1 vs 7zz t -mmt1, unzip -t  goal >= 2.5
#   test 24 x 4 MB zlib            pellory-cli test     vs 7zz t, unzip -t       goal >= 4
#   extract 24 x 4 MB zlib         pellory-cli extract  vs bsdtar -xf            goal >= 2.2
#   extract 20,000 x 8 KiB         pellory-cli extract  vs bsdtar -xf            goal >= 1.5
#   extract one 200 MB zlib stream pellory-cli extract  vs bsdtar -xf            goal >= 1.5
#   a chain of 20,000 folders: extract < 10 s and 200 MiB, list --match of a
#     pattern that matches nothing < 100 MiB
#   start-up                       pellory-cli --version vs bsdtar --version     goal time <= 1.3
#   peak memory, 1 GiB entry (HUGE=1 writes it first; 1 GiB of RAM to write):
#     test and extract, whole stream and 64 KiB chunks                           goal <= 64 MiB
# Peers get a zip of the same files at level 6. The output folder is removed
# before each run, outside the timing.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
RUNS="${RUNS:-5}"
data="$build/bench-extract-data"
out="$build/bench-parallel-out"
cli="$build/bin/pellory-cli"

# The benchmarks are built only when asked for.
cmake -S "$root" -B "$build" -DPELLORY_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target make_extract_bench pellory-cli
"$build/bench/extract/make_extract_bench" "$data"
for set in parts many big; do
  [ -f "$data/$set.zip" ] || (cd "$data/$set" && zip -q -r -6 "../$set.zip" .)
done

# seconds CMD...: "wall cpu maxrss_kb" of one run, output folder fresh.
seconds() {
  rm -rf "$out" && mkdir -p "$out" && sync
  /usr/bin/time -o "$out.time" -f "%e %U %S %M" "$@" >/dev/null 2>&1 </dev/null || true
  awk '{printf "%.3f %.3f %d\n", $1, $2 + $3, $4}' "$out.time"
}
median() { sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }

# pair WHAT GOAL PEER_NAME -- OURS... -- PEER...: medians and speed ratio.
pair() {
  local what="$1" goal="$2" peer="$3"; shift 4
  local ours=() theirs=()
  while [ "$1" != "--" ]; do ours+=("$1"); shift; done; shift
  theirs=("$@")
  local ow=() pw=()
  for _ in $(seq "$RUNS"); do
    ow+=("$(seconds "${ours[@]}" | cut -d' ' -f1)")
    pw+=("$(seconds "${theirs[@]}" | cut -d' ' -f1)")
  done
  local o p r
  o=$(printf "%s\n" "${ow[@]}" | median)
  p=$(printf "%s\n" "${pw[@]}" | median)
  r=$(awk -v o="$o" -v p="$p" 'BEGIN{printf "%.2f", p / o}')
  printf "%-30s %-22s %8s %8s %6s  %-8s %s\n" "$what" "$peer" "$o" "$p" "$r" "$goal" \
    "$(awk -v r="$r" -v g="${goal#>= }" 'BEGIN{print (r >= g) ? "ok" : "MISSED"}')"
}

echo "== load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== wall s, median of $RUNS in turn; ratio = peer / ours (speed)"
printf "%-30s %-22s %8s %8s %6s  %-8s\n" "work" "peer" "ours" "peer" "ratio" "goal"
pair "test 24 x 4 MB zlib, 1 core" ">= 2.5" "7zz t -mmt1" -- "$cli" test --jobs 1 "$data/parts.kvres" \
  -- 7zz t -mmt1 "$data/parts.zip"
pair "test 24 x 4 MB zlib, 1 core" ">= 2.5" "unzip -tqq" -- "$cli" test --jobs 1 "$data/parts.kvres" \
  -- unzip -tqq "$data/parts.zip"
pair "test 24 x 4 MB zlib" ">= 4" "7zz t" -- "$cli" test "$data/parts.kvres" -- 7zz t "$data/parts.zip"
pair "test 24 x 4 MB zlib" ">= 4" "unzip -tqq" -- "$cli" test "$data/parts.kvres" -- unzip -tqq "$data/parts.zip"
pair "extract 24 x 4 MB zlib" ">= 2.2" "bsdtar -xf" -- "$cli" extract "$data/parts.kvres" "$out" \
  -- bsdtar -xf "$data/parts.zip" -C "$out"
pair "extract 20,000 x 8 KiB" ">= 1.5" "bsdtar -xf" -- "$cli" extract "$data/many.kvres" "$out" \
  -- bsdtar -xf "$data/many.zip" -C "$out"
pair "extract 200 MB zlib stream" ">= 1.5" "bsdtar -xf" -- "$cli" extract "$data/big-whole.kvres" "$out" \
  -- bsdtar -xf "$data/big.zip" -C "$out"
pair "extract 24 x 4 MB zlib" ">= 1" "ours --jobs 1" -- "$cli" extract "$data/parts.kvres" "$out" \
  -- "$cli" extract --jobs 1 "$data/parts.kvres" "$out"
pair "extract 20,000 x 8 KiB" ">= 1" "ours --jobs 1" -- "$cli" extract "$data/many.kvres" "$out" \
  -- "$cli" extract --jobs 1 "$data/many.kvres" "$out"

# A 20,000-deep folder chain: time and memory stay linear in the depth.
echo
echo "== a chain of 20,000 folders (one run each)"
read -r w c m <<<"$(seconds "$cli" extract "$data/deep.kvres" "$out")"
printf "%-30s %7s s %7.1f MiB   goal < 10 s, < 200 MiB\n" "extract deep" "$w" "$(awk -v k="$m" 'BEGIN{print k / 1024}')"
for pattern in zzz /zzz; do
  read -r w c m <<<"$(seconds "$cli" list --match="$pattern" "$data/deep.kvres")"
  printf "%-30s %7s s %7.1f MiB   goal < 100 MiB\n" "list --match=$pattern deep" "$w" "$(awk -v k="$m" 'BEGIN{print k / 1024}')"
done
echo

# Start-up: 100 runs of each, in turn, so the figure is not all process start noise.
startup() { for _ in $(seq 100); do "$@" >/dev/null; done; }
export -f startup
pair "start-up x 100" ">= 0.77" "bsdtar --version" -- bash -c "startup '$cli' --version" \
  -- bash -c "startup bsdtar --version"

# Where the machine is busy, both cores are rarely free at once: the CPU time
# of each thread shows the critical path (the busiest thread) beside the
# single-threaded peers' CPU time.
echo
echo "== CPU s per thread (critical path = the busiest thread), one run each"
for run in "test $data/parts.kvres" "extract $data/parts.kvres $out" "extract $data/many.kvres $out" \
           "extract $data/big-whole.kvres $out"; do
  rm -rf "$out" && mkdir -p "$out" && sync
  # shellcheck disable=SC2086
  read -r verb archive _ <<<"$run"
  printf "%-30s %s\n" "ours $verb $(basename "$archive")" \
    "$(python3 "$root/bench/extract/thread-cpu.py" "$cli" $run)"
done
for run in "7zz t $data/parts.zip" "unzip -tqq $data/parts.zip" "bsdtar -xf $data/parts.zip -C $out" \
           "bsdtar -xf $data/many.zip -C $out" "bsdtar -xf $data/big.zip -C $out"; do
  rm -rf "$out" && mkdir -p "$out" && sync
  # shellcheck disable=SC2086
  read -r tool verb archive _ <<<"$run"
  printf "%-30s %s\n" "$tool $verb $(basename "$archive")" \
    "$(python3 "$root/bench/extract/thread-cpu.py" $run)"
done

if [ "${HUGE:-0}" = 1 ]; then
  "$build/bench/extract/make_extract_bench" "$data" --huge
fi
if [ -f "$data/huge-chunked.kvres" ]; then
  echo
  echo "== peak memory (maximum resident set), 1 GiB entry; goal <= 64 MiB"
  for a in whole chunked; do
    for cmd in test extract; do
      if [ "$cmd" = test ]; then set -- "$cli" test "$data/huge-$a.kvres"
      else set -- "$cli" extract "$data/huge-$a.kvres" "$out"; fi
      read -r w c m <<<"$(seconds "$@")"
      printf "%-30s %7.1f MiB   (%s s wall)\n" "$cmd huge-$a" "$(awk -v k="$m" 'BEGIN{print k / 1024}')" "$w"
    done
  done
fi
echo "== load after: $(cut -d' ' -f1-3 /proc/loadavg)"
rm -rf "$out" "$out.time"
