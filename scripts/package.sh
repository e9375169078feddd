#!/usr/bin/env bash
# Builds the Debian package pellory2_<version>_<arch>.deb into build/package/
# (CPack DEB; dependencies read from the binaries by dpkg-shlibdeps) and
# prints its path on the last line.
#
#   scripts/package.sh [BUILD_DIR]     default: build
#
# Installs what is missing first (the build packages and dpkg-dev). The
# package is made from the tree's build type (RelWithDebInfo unless set),
# with the binaries stripped.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bash scripts/install-deps.sh --package
cmake -S . -B "$build" -G Ninja
cmake --build "$build" --target pellory2 pellory-cli cfgview pellory_packaging_files
rm -rf "$build/package"
(cd "$build" && cpack -G DEB)
ls "$build"/package/pellory2_*.deb
