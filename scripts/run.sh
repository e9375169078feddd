#!/usr/bin/env bash
# Installs what is missing, builds the two programs, the plug-in and the sample
# archive (not the tests: scripts/test.sh builds those), and opens Pellory 2
# on the sample archive. Without a display it lists the sample archive with
# pellory-cli instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build --target pellory2 pellory-cli cfgview sample_archive
sample=build/sample/sample.kvres
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/pellory2 "$sample"
fi
echo "No display available: listing $sample with pellory-cli instead."
exec build/bin/pellory-cli list "$sample"
