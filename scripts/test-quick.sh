#!/usr/bin/env bash
# The everyday loop: builds what the tests run (target test_programs: no
# benchmarks) in build and runs every test but the fuzz runs, two at a time.
# It installs nothing, fuzzes nothing and makes no sanitizer build:
# scripts/test.sh does all of that before a merge.
#
#   scripts/test-quick.sh [CTEST ARGS...]    e.g. -LE window, or -R ResultsSort
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja >/dev/null
if ! cmake --build build --target help | grep '^test_programs:' >/dev/null; then
  echo "The tests need GoogleTest: bash scripts/install-deps.sh --tests" >&2
  exit 1
fi
cmake --build build --target test_programs
ctest --test-dir build --output-on-failure -j2 -LE fuzz "$@"
