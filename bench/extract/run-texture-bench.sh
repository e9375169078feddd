#!/usr/bin/env bash
# Textures as PNG on extraction, side by side with extraction as stored.
# Usage: bench/extract/run-texture-bench.sh [BUILD_DIR]   (default: build)
#
#   1,000 textures of 256 x 256 (zlib in the archive):
#     pellory-cli extract --textures=png  vs  pellory-cli extract
#     goal: at most 1.3 x the wall-clock time
#   the crafted archive (make_texture_bench --crafted: entries that claim
#   2 GB, one chunk listed 512 times), pellory-cli extract --textures=png
#     goal: peak resident memory under 64 MiB
#
# The two runs alternate, $RUNS times each; each figure is the best wall
# time of its runs (CPU seconds, user + system, in brackets). The output
# folder is removed before each run, outside the timing.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
RUNS="${RUNS:-5}"
archive="$build/bench-textures.kvres"
out="$build/bench-textures-out"
cli="$build/bin/pellory-cli"

# The benchmarks are built only when asked for.
cmake -S "$root" -B "$build" -DPELLORY_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target make_texture_bench pellory-cli
[ -f "$archive" ] || "$build/bench/extract/make_texture_bench" "$archive"

# run NAME ARGS...: one timed run; appends "wall cpu" to $out.NAME.
run() {
  local name=$1
  shift
  rm -rf "$out" && mkdir -p "$out" && sync
  /usr/bin/time -o "$out.time" -f "%e %U %S" "$cli" extract --overwrite=all "$@" "$archive" "$out" >/dev/null
  awk '{printf "%.2f %.2f\n", $1, $2 + $3}' "$out.time" >>"$out.$name"
}

rm -f "$out.stored" "$out.png"
for _ in $(seq "$RUNS"); do
  run stored
  run png --textures=png
done
pngs=$(find "$out" -name '*.png' | wc -l)
png_mb=$(du -sm "$out" | cut -f1)
best() { sort -n "$out.$1" | head -1; }
read -r sw sc <<<"$(best stored)"
read -r pw pc <<<"$(best png)"
ratio=$(awk -v p="$pw" -v s="$sw" 'BEGIN{printf "%.2f", p / s}')
verdict=$(awk -v r="$ratio" 'BEGIN{print (r <= 1.3) ? "ok" : "MISSED"}')
echo
echo "== 1,000 textures of 256 x 256: best of $RUNS, wall s [CPU s]"
printf "%-34s %14s\n" "extract (as stored)" "$sw [$sc]"
printf "%-34s %14s\n" "extract --textures=png" "$pw [$pc]"
printf "%-34s %14s   goal <= 1.3   %s\n" "ratio (wall)" "$ratio" "$verdict"
echo "($pngs PNG files, $png_mb MB written; stored textures: 256 MiB)"
rm -rf "$out" "$out.time" "$out.stored" "$out.png"

crafted="$build/bench-textures-crafted.kvres"
[ -f "$crafted" ] || "$build/bench/extract/make_texture_bench" --crafted "$crafted"
mkdir -p "$out"
# Two entries are damaged (they hold less than they claim): exit status 1.
/usr/bin/time -o "$out.time" -f "%M %e" "$cli" extract --textures=png --overwrite=all "$crafted" "$out" \
  >/dev/null 2>&1 || true
read -r kb wall < <(tail -1 "$out.time")
verdict=$(awk -v k="$kb" 'BEGIN{print (k < 65536) ? "ok" : "MISSED"}')
echo
echo "== crafted archive ($(stat -c %s "$crafted") bytes), extract --textures=png"
printf "%-34s %14s   goal < 65536 KB   %s\n" "peak resident memory" "$kb KB" "$verdict"
printf "%-34s %14s\n" "wall" "$wall s"
rm -rf "$out" "$out.time"
