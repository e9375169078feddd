# The Debian package: `bash scripts/package.sh` (CPack's DEB generator on the
# install rules of cmake/Install.cmake), giving pellory2_<version>_<arch>.deb.
# The package's runtime dependencies are read from the binaries by
# dpkg-shlibdeps (dpkg-dev).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pellory2)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Pellory 2 developers")
set(CPACK_PACKAGE_CONTACT "${PELLORY_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "browser and extractor for Karvold's Vorn archives")
set(CPACK_PACKAGE_DESCRIPTION
"Pellory 2 opens the Vorn archives of the game Karvold (resources, maps,
saved games and parties), shows their folders in a tree and a fast file
list, views entries as hex, text or pictures, and extracts files, folders
or whole archives with their stored times. It only ever reads archives.
.
pellory-cli does the same jobs from scripts: it lists, tests, prints and
extracts entries, and mounts an archive as a read-only folder (FUSE).")
set(CPACK_PACKAGE_INSTALL_DIRECTORY pellory2)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME_IS_DEFAULT OFF)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fuse3, xdg-utils, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
