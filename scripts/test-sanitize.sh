#!/usr/bin/env bash
# Builds every test program but the window tests (the archive, app, viewers
# and command-line tests: those labelled "sanitize", built by the target
# sanitize_tests) with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan and runs them through ctest, two at a time. The window tests,
# the benchmarks and the fuzz runs stay out. A test that is in neither run,
# or whose program was not built, fails the run.
#
#   scripts/test-sanitize.sh [CTEST ARGS...]
set -euo pipefail
cd "$(dirname "$0")/.."

# -O1 keeps the instrumented build quick to compile and quick enough to run.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DPELLORY_SANITIZE=ON -DPELLORY_BUILD_BENCH=OFF -DPELLORY_FUZZ_IN_CTEST=OFF
cmake --build build-asan --target sanitize_tests

# Test names from a ctest listing ("  Test  #12: name").
listed() { ctest --test-dir build-asan -N "$@" | sed -n 's/^ *Test *#[0-9]*: //p'; }
unlabelled=$(listed -LE 'sanitize|window|fuzz')
if [ -n "$unlabelled" ]; then
  echo "Tests in no run: give them the label sanitize or window:" >&2
  echo "$unlabelled" >&2
  exit 1
fi
missing=$(listed -L sanitize | grep '_NOT_BUILT$' || true)
if [ -n "$missing" ]; then
  echo "Test programs the target sanitize_tests does not build:" >&2
  echo "$missing" >&2
  exit 1
fi

# Any report fails the test; leaks count as findings too. The viewers'
# tests draw on Qt's offscreen platform.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build-asan --output-on-failure -j2 -L sanitize "$@"
