#!/usr/bin/env bash
# Installs the Debian packages Pellory 2 needs.
#
#   scripts/install-deps.sh           what building and running the programs needs
#   scripts/install-deps.sh --package that, and what making the Debian package needs
#   scripts/install-deps.sh --tests   all of that, and what the tests, benchmarks, fuzz runs
#                                     and the package's checks need
#
# Idempotent: packages already present are skipped, and apt is not touched when
# nothing is missing.
set -euo pipefail

# Building and running pellory2 and pellory-cli.
packages=(
  cmake
  ninja-build
  g++
  pkg-config
  zlib1g-dev
  liblzo2-dev
  libdeflate-dev
  libisal-dev
  libspng-dev
  libfuse3-dev
  fuse3
  qt6-base-dev
  qt6-base-dev-tools
  qt6-svg-dev
  qt6-image-formats-plugins
  qt6-qpa-plugins
  libgl-dev
  fonts-dejavu-core
  shared-mime-info
  desktop-file-utils
  xdg-utils
  libglib2.0-bin
)

# Making the Debian package (scripts/package.sh).
package_packages=(
  dpkg-dev
  file
)

# Tests, benchmarks and fuzz runs; the package's checks (scripts/test-package.sh).
test_packages=(
  libgtest-dev
  libgmock-dev
  xvfb
  xauth
  x11-apps
  imagemagick
  libbenchmark-dev
  unzip
  zip
  libarchive-tools
  fuse-zip
  archivemount
  7zip
  time
  clang
  libclang-rt-14-dev
  lintian
  appstream
  bash-completion
  libfile-mimeinfo-perl
  xdotool
  weston
  qt6-wayland
)

case "${1:-}" in
  "") ;;
  --package) packages+=("${package_packages[@]}") ;;
  --tests) packages+=("${package_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: $0 [--package | --tests]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
