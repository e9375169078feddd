#!/usr/bin/env bash
# Builds the archive, app and command-line tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan and runs them through ctest, two
# at a time. The window tests, the benchmarks and the fuzz runs stay out.
#
#   scripts/test-sanitize.sh [CTEST ARGS...]
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(
  vorn_writer_tests archive_format_tests archive_reader_tests
  app_logic_tests extract_engine_tests
  pellory-cli cli_tests extract_cli_tests mount_cli_tests
)

# -O1 keeps the instrumented build quick to compile and quick enough to run.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DPELLORY_SANITIZE=ON -DPELLORY_BUILD_BENCH=OFF -DPELLORY_FUZZ_IN_CTEST=OFF
cmake --build build-asan --target "${targets[@]}"

# Any report fails the test; leaks count as findings too.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Only what was built: test executables left out register as *_NOT_BUILT.
ctest --test-dir build-asan --output-on-failure -j2 -LE 'window|fuzz' -E '_NOT_BUILT$' "$@"
