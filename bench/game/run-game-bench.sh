#!/usr/bin/env bash
# The layered view of a game folder against the same work done archive by
# archive, side by side in one run:
#
#   ready     'pellory-cli info FOLDER' on 40 archives holding 2,000,000 files
#             (half of the paths held by more than one archive), against
#             'pellory-cli info' on each of the 40 one after another
#   memory    peak RSS of 'info FOLDER', against the RSS of 'info' on a tiny
#             archive (the program itself) plus the 40 indexes' sizes: what
#             holding the 40 archives open takes
#   conflicts 'pellory-cli list --conflicts FOLDER' to /dev/null, taken in
#             turn with 'info FOLDER' (and with BASELINE_CLI's listing, when
#             that names another build of pellory-cli to compare with)
#   diff      'pellory-cli diff' of two 1,000,000-file archives, 10 % changed,
#             against 'info' on one of them
#   compare   the window's "Compare With..." of the same two archives
#             (compare_bench: the comparison controller on the offscreen
#             platform), from the command to the differences listed, taken
#             in turn with 'pellory-cli diff'; and the longest the window's
#             thread went without serving a 10 ms heartbeat meanwhile
#   mount     'pellory-cli mount FOLDER' (the union of the 40) ready, against
#             'info FOLDER'; then 'find' over the whole mount and 'cp -r' of
#             a slice of it (a00 and shared/d000-d039: 32,500 files; the
#             whole would be 1,000,000 files of 4 KiB blocks on disk)
#             through the union mount, against the same through a mount of
#             union/all.kvres, one archive of the same paths and sizes.
#             Each on a fresh mount, the best of $RUNS.
#   window    the layered node in the main window (offscreen): from the
#             view being ready to the first painted list, and the longest
#             the window's thread is held over open, expand, list, Only
#             Conflicts, sort and scroll (bench_game_window; one run)
#
# Wall-clock seconds, the best of $RUNS runs, with the CPU seconds of that run:
# on a shared machine the wall time also counts waits for a core.
# Usage: bench/game/run-game-bench.sh [BUILD_DIR]   (default: build)
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
RUNS="${RUNS:-3}"
cli="$build/bin/pellory-cli"
data="$build/bench-game-data"
tmp="$(mktemp -d)"

cmake --build "$build" --target pellory-cli make_game_bench compare_bench sample_archive bench_game_window
mnt="$tmp/mnt"
mkdir -p "$mnt"
trap 'fusermount3 -u "$mnt" 2>/dev/null || true; rm -rf "$tmp"' EXIT
"$build/bench/game/make_game_bench" "$data" >/dev/null
layers="$data/layers"

# "wall cpu rss_kb" of one run of a command (its exit status is not judged:
# diff exits 1 when something differs).
clocked() {
  /usr/bin/time -q -f "%e %U %S %M" -o "$tmp/time" "$@" >/dev/null 2>&1 || true
  awk '{printf "%s %.2f %s\n", $1, $2 + $3, $4}' "$tmp/time"
}

# The 40 runs of 'info' under one clock (the CPU of every run counted).
sequential_info() {
  clocked sh -c 'for f in "$1"/*.kvres; do "$2" info "$f" >/dev/null; done' sh "$layers" "$cli"
}

# best CMD...: the run with the least wall time of $RUNS.
best() {
  local run fastest=""
  for _ in $(seq "$RUNS"); do
    run=$("$@")
    if [ -z "$fastest" ] || awk -v a="${run%% *}" -v b="${fastest%% *}" 'BEGIN{exit !(a < b)}'; then fastest=$run; fi
  done
  echo "$fastest"
}

field() { echo "$1" | cut -d' ' -f"$2"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.2f", a / b}'; }

echo "== best of $RUNS, wall seconds (CPU seconds); $(uptime | sed 's/.*load/load/')"
ready=$(best clocked "$cli" info "$layers")
each=$(best sequential_info)
printf "%-44s %6s (cpu %5s)\n" "info FOLDER (layered view ready)" "$(field "$ready" 1)" "$(field "$ready" 2)"
printf "%-44s %6s (cpu %5s)\n" "info on each of the 40, one after another" "$(field "$each" 1)" "$(field "$each" 2)"
printf "%-44s %6s (cpu %5s)   goal <= 1.5\n" "ratio" "$(ratio "$(field "$ready" 1)" "$(field "$each" 1)")" \
  "$(ratio "$(field "$ready" 2)" "$(field "$each" 2)")"

indexes=0
for f in "$layers"/*.kvres; do
  indexes=$((indexes + $("$cli" info "$f" | sed -n 's/^m_IndexSize: //p')))
done
tiny=$(clocked "$cli" info "$build/sample/sample.kvres")
largest=0
for f in "$layers"/*.kvres; do
  rss=$(field "$(clocked "$cli" info "$f")" 3)
  [ "$rss" -gt "$largest" ] && largest=$rss
done
open_kb=$(( $(field "$tiny" 3) + indexes / 1024 ))
echo "== peak RSS, kB"
printf "%-44s %8s\n" "info FOLDER" "$(field "$ready" 3)"
printf "%-44s %8s\n" "info on one archive, the largest of the 40" "$largest"
printf "%-44s %8s   (program %s + indexes %s)\n" "the 40 archives held open" "$open_kb" "$(field "$tiny" 3)" \
  "$((indexes / 1024))"
printf "%-44s %8s   goal <= 1.5\n" "ratio" "$(ratio "$(field "$ready" 3)" "$open_kb")"

echo "== list --conflicts and diff"
# Taken in turn with 'info FOLDER' (and the baseline's listing, when given),
# so that the load of the machine falls alike on each.
faster() { [ -z "$2" ] || awk -v a="${1%% *}" -v b="${2%% *}" 'BEGIN{exit !(a < b)}'; }
conflicts="" beside="" baseline=""
for _ in $(seq "$RUNS"); do
  run=$(clocked "$cli" list --conflicts "$layers"); faster "$run" "$conflicts" && conflicts=$run
  run=$(clocked "$cli" info "$layers"); faster "$run" "$beside" && beside=$run
  if [ -n "${BASELINE_CLI:-}" ]; then
    run=$(clocked "$BASELINE_CLI" list --conflicts "$layers"); faster "$run" "$baseline" && baseline=$run
  fi
done
printf "%-44s %6s (cpu %5s)   goal <= 2 s, %s kB\n" "list --conflicts FOLDER > /dev/null" \
  "$(field "$conflicts" 1)" "$(field "$conflicts" 2)" "$(field "$conflicts" 3)"
printf "%-44s %6s (cpu %5s)\n" "info FOLDER, in turn with it" "$(field "$beside" 1)" "$(field "$beside" 2)"
if [ -n "$baseline" ]; then
  printf "%-44s %6s (cpu %5s)\n" "the same with \$BASELINE_CLI" "$(field "$baseline" 1)" "$(field "$baseline" 2)"
  printf "%-44s %6s (cpu %5s)\n" "ratio to the baseline" "$(ratio "$(field "$conflicts" 1)" "$(field "$baseline" 1)")" \
    "$(ratio "$(field "$conflicts" 2)" "$(field "$baseline" 2)")"
fi
diffed=$(best clocked "$cli" diff "$data/diff/old.kvres" "$data/diff/new.kvres")
one=$(best clocked "$cli" info "$data/diff/old.kvres")
printf "%-44s %6s (cpu %5s)   goal <= 1 s, %s kB\n" "diff of the two 1,000,000-file archives" \
  "$(field "$diffed" 1)" "$(field "$diffed" 2)" "$(field "$diffed" 3)"
printf "%-44s %6s (cpu %5s)\n" "info on one of them (opening it)" "$(field "$one" 1)" "$(field "$one" 2)"
# diff exits 1 when something differs: not a failure of this script.
{ "$cli" diff "$data/diff/old.kvres" "$data/diff/new.kvres" || true; } | tail -1 | sed 's/^/  diff says: /'
"$cli" info "$layers" | grep '^Paths' | sed 's/^/  info says: /'
echo "== Compare With... in the window, beside diff"
# compare_bench prints "seconds rows added removed changed same gap_ms".
window="" windowrun="" cliside=""
for _ in $(seq "$RUNS"); do
  out=$(QT_QPA_PLATFORM=offscreen "$build/bench/game/compare_bench" "$data/diff/old.kvres" "$data/diff/new.kvres" \
    2>/dev/null)
  if [ -z "$window" ] || awk -v a="${out%% *}" -v b="${window%% *}" 'BEGIN{exit !(a < b)}'; then window=$out; fi
  run=$(clocked env QT_QPA_PLATFORM=offscreen "$build/bench/game/compare_bench" "$data/diff/old.kvres" \
    "$data/diff/new.kvres"); faster "$run" "$windowrun" && windowrun=$run
  run=$(clocked "$cli" diff "$data/diff/old.kvres" "$data/diff/new.kvres"); faster "$run" "$cliside" && cliside=$run
done
printf "%-44s %6s   %s rows, longest heartbeat gap %s ms\n" "Compare With: differences listed" \
  "$(field "$window" 1)" "$(field "$window" 2)" "$(field "$window" 7)"
printf "%-44s %6s (cpu %5s)   %s kB\n" "the same, whole program (Qt start included)" "$(field "$windowrun" 1)" \
  "$(field "$windowrun" 2)" "$(field "$windowrun" 3)"
printf "%-44s %6s (cpu %5s)   %s kB\n" "pellory-cli diff, in turn with it" "$(field "$cliside" 1)" \
  "$(field "$cliside" 2)" "$(field "$cliside" 3)"
printf "%-44s %6s   (no goal stated for the window)\n" "ratio, listed to diff" \
  "$(ratio "$(field "$window" 1)" "$(field "$cliside" 1)")"
echo "== mount"
if [ ! -w /dev/fuse ] || ! command -v fusermount3 >/dev/null; then
  echo "  skipped: this system cannot mount FUSE file systems"
else
  now() { date +%s.%N; }
  # mounted SOURCE STEP: the best wall seconds of STEP (a shell snippet using
  # $mnt and $tmp) over $RUNS fresh mounts of SOURCE; "ready" times the
  # mount command itself (it returns once the mount answers).
  mounted() {
    local source="$1" step="$2" best="" t0 t1 took server
    for _ in $(seq "$RUNS"); do
      rm -rf "$tmp/copy"
      t0=$(now)
      server=$("$cli" mount --owner $$ "$source" "$mnt")
      if [ "$step" != ready ]; then
        t0=$(now)
        mnt="$mnt" tmp="$tmp" bash -c "$step" >/dev/null
      fi
      t1=$(now)
      fusermount3 -u "$mnt"
      while [ -d "/proc/$server" ]; do sleep 0.05; done
      took=$(awk -v a="$t0" -v b="$t1" 'BEGIN{printf "%.3f", b - a}')
      if [ -z "$best" ] || awk -v a="$took" -v b="$best" 'BEGIN{exit !(a < b)}'; then best=$took; fi
    done
    rm -rf "$tmp/copy"
    echo "$best"
  }
  union="$layers"
  single="$data/union/all.kvres"
  find_step='find "$mnt" | wc -l'
  copy_step='mkdir "$tmp/copy" && cp -r "$mnt/a00" "$mnt"/shared/d0[0-3]? "$tmp/copy"'
  union_ready=$(mounted "$union" ready)
  single_ready=$(mounted "$single" ready)
  printf "%-44s %6s\n" "mount FOLDER (union of the 40) ready" "$union_ready"
  printf "%-44s %6s (of the run above)\n" "info FOLDER (layered view ready)" "$(field "$ready" 1)"
  printf "%-44s %6s   goal <= 1.5\n" "ratio" "$(ratio "$union_ready" "$(field "$ready" 1)")"
  printf "%-44s %6s\n" "mount of union/all.kvres ready" "$single_ready"
  union_find=$(mounted "$union" "$find_step")
  single_find=$(mounted "$single" "$find_step")
  union_copy=$(mounted "$union" "$copy_step")
  single_copy=$(mounted "$single" "$copy_step")
  printf "%-44s %6s\n" "find through the union mount" "$union_find"
  printf "%-44s %6s\n" "find through the mount of all.kvres" "$single_find"
  printf "%-44s %6s   goal <= 1 (as fast)\n" "ratio" "$(ratio "$union_find" "$single_find")"
  printf "%-44s %6s\n" "cp -r of the slice, union mount" "$union_copy"
  printf "%-44s %6s\n" "cp -r of the slice, mount of all.kvres" "$single_copy"
  printf "%-44s %6s   goal <= 1 (as fast)\n" "ratio" "$(ratio "$union_copy" "$single_copy")"
  server=$("$cli" mount --owner $$ "$union" "$mnt")
  echo "  the union mount holds $(find "$mnt" -type f | wc -l) files"
  fusermount3 -u "$mnt"
  while [ -d "/proc/$server" ]; do sleep 0.05; done
fi
echo "== window (the layered node, offscreen)"
QT_QPA_PLATFORM=offscreen "$build/bench/game/bench_game_window" "$layers" 2>/dev/null | sed 's/^/  /' ||
  echo "  a goal of the window was missed (see above)"
echo "== done; $(uptime | sed 's/.*load/load/')"
