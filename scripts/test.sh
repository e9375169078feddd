#!/usr/bin/env bash
# Installs what is missing (the test packages too), builds everything and runs every test through
# ctest, two at a time; then builds the archive, app and command-line tests
# with AddressSanitizer and UndefinedBehaviorSanitizer and runs those too.
#
#   scripts/test.sh [--no-sanitize] [CTEST ARGS...]
#
# CTEST ARGS go to the first ctest run, e.g. -LE fuzz to leave the fuzz runs
# out or -LE window to leave the window tests out.
set -euo pipefail
cd "$(dirname "$0")/.."
sanitize=1
if [ "${1:-}" = "--no-sanitize" ]; then
  sanitize=0
  shift
fi
bash scripts/install-deps.sh --tests
cmake -S . -B build -G Ninja -DPELLORY_BUILD_BENCH=ON
cmake --build build
ctest --test-dir build --output-on-failure -j2 "$@"
if [ "$sanitize" -eq 1 ]; then
  bash scripts/test-sanitize.sh
fi
