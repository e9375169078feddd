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
trap 'rm -rf "$tmp"' EXIT

cmake --build "$build" --target pellory-cli make_game_bench sample_archive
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
"$cli" diff "$data/diff/old.kvres" "$data/diff/new.kvres" | tail -1 | sed 's/^/  diff says: /'
"$cli" info "$layers" | grep '^Paths' | sed 's/^/  info says: /'
echo "== done; $(uptime | sed 's/.*load/load/')"
