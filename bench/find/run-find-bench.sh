#!/usr/bin/env bash
# Builds and runs the Find benchmark on the 1,000,000-entry archive that
# make_bench_archives writes. Usage: bench/find/run-find-bench.sh [BUILD_DIR]
# RUNS (default 7) sets how many runs each figure is the best of.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
# The benchmarks are built only when asked for.
cmake -S "$root" -B "$build" -DPELLORY_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target make_bench_archives find_bench
"$build/bench/make_bench_archives" "$build/bench-data"
"$build/bench/find/find_bench" "$build/bench-data/index.kvres" "${RUNS:-7}"
