#!/usr/bin/env bash
# Builds the Debian package as Debian builds its own: the compiler and linker
# flags of dpkg-buildflags (hardening: fortify, stack protector, relro and
# -z now), build type None so that CMake adds no flags of its own, the program
# in /usr/games, the screen saver in /usr/libexec/xscreensaver. Prints the paths
# of the two packages it made: kavort and kavort-screensaver.
# Usage: scripts/build-deb.sh [BUILD_DIR]   (BUILD_DIR defaults to build-deb)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-deb}

# Run from the source root: the flags map its path to "." in the debug info.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+bindnow dpkg-buildflags --export=sh)"
# CMake reads CFLAGS, CXXFLAGS and LDFLAGS but not CPPFLAGS (_FORTIFY_SOURCE).
export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
  -DKAVORT_TESTS=OFF -DKAVORT_BENCH=OFF >&2
cmake --build "$build" >&2
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB) >&2
ls "$build"/*.deb
