#!/usr/bin/env bash
# Builds the differential inflate harness with clang and fuzzes it: each input
# is decoded by the fast inflaters and by zlib, and any difference aborts.
#
#   fuzz/inflate/run-fuzz-inflate.sh [--seconds N] [--build-dir DIR] [--keep-corpus] [-- LIBFUZZER ARGS]
#
# The corpus starts from the bare-stream seeds, the archive seeds and the
# kept regression inputs in fuzz/inflate/regressions (each run replays them).
# Findings are saved as DIR/artifacts-inflate/crash-*; the exit status is
# non-zero when the fuzzer found one.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
seconds=60
build="$root/build/fuzz-build"
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --build-dir) build="$2"; shift 2 ;;
    --keep-corpus) keep=1; shift ;;
    --) shift; break ;;
    *) echo "run-fuzz-inflate: unknown argument $1" >&2; exit 2 ;;
  esac
done

cmake -S "$root/fuzz/harness" -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
ninja -C "$build" fuzz_inflate make_inflate_seeds make_fuzz_seeds

corpus="$build/corpus-inflate"
rm -rf "$build/seeds-inflate"
mkdir -p "$build/seeds-inflate" "$build/artifacts-inflate" "$corpus"
"$build/make_inflate_seeds" "$build/seeds-inflate"
"$build/make_fuzz_seeds" "$build/seeds-inflate"
if [ "$keep" -eq 0 ]; then
  rm -rf "$corpus"
  mkdir -p "$corpus"
fi
cp "$build"/seeds-inflate/* "$corpus/"
if compgen -G "$root/fuzz/inflate/regressions/*" >/dev/null; then
  cp "$root"/fuzz/inflate/regressions/* "$corpus/"
fi

exec "$build/fuzz_inflate" "$corpus" \
  -max_total_time="$seconds" -max_len=65536 -timeout=25 -rss_limit_mb=2048 \
  -dict="$root/fuzz/vorn.dict" -artifact_prefix="$build/artifacts-inflate/" \
  -print_final_stats=1 "$@"
