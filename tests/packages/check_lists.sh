#!/usr/bin/env bash
# Checks the Debian package lists (scripts/packages/): make run's build.txt holds
# no tool of the tests, the page or the package; every known tool is in the
# list of the first target that needs it; no package is in two lists; and each
# make target installs the lists it should.
# Usage: check_lists.sh SOURCE_DIR
set -euo pipefail
set -f  # package patterns are not file names
source=$1
deps=$source/scripts/install-deps.sh
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The list each kind of tool belongs in, as shell patterns of package names.
# Anything else is taken for a library or tool of the build.
homes="
test xvfb xauth xdotool x11-xkb-utils x11-utils x11-xserver-utils xserver-* xwayland
test openbox weston sway grim mutter dbus dbus-* xscreensaver xscreensaver-*
test chromium chromium-* firefox* python3 python3-* imagemagick* graphicsmagick*
test libgtest-dev googletest libgmock-dev libbenchmark-dev clang clang-* libclang-* llvm* lld*
test libxtst-dev zlib1g-dev libxfixes-dev libdbus-1-dev lintian appstream desktop-file-utils man-db groff groff-base libxml2-utils
test valgrind gdb strace wine wine64 wine32 libwine
windows g++-mingw-w64-* gcc-mingw-w64-* mingw-w64-* binutils-mingw-w64-* nsis nsis-*
web emscripten nodejs npm binaryen
deb dpkg-dev debhelper devscripts fakeroot file
"

home_of() {
  local pkg=$1 line list pattern
  while read -r line; do
    [ -n "$line" ] || continue
    read -r list patterns <<<"$line"
    for pattern in $patterns; do
      # shellcheck disable=SC2053 # the pattern is meant to match
      if [[ $pkg == $pattern ]]; then
        echo "$list"
        return
      fi
    done
  done <<<"$homes"
  echo build
}

declare -A list_of
for list in build test web deb windows bench; do
  packages=$(bash "$deps" --print "$list") || { fail "install-deps.sh cannot read the list $list"; continue; }
  [ -n "$packages" ] || fail "the list $list is empty"
  for pkg in $packages; do
    if [ -n "${list_of[$pkg]:-}" ]; then
      fail "$pkg is in both ${list_of[$pkg]}.txt and $list.txt"
      continue
    fi
    list_of[$pkg]=$list
    want=$(home_of "$pkg")
    # bench.txt holds what only the benchmarks need, whatever kind of tool it is.
    if [ "$list" != bench ] && [ "$want" != "$list" ]; then
      fail "$pkg is in $list.txt, but it is needed by make $want, so it belongs in $want.txt"
    fi
  done
done

# What building the program needs is there.
for pkg in build-essential cmake ninja-build libsdl2-dev unifont; do
  [ "${list_of[$pkg]:-}" = build ] || fail "build.txt lacks $pkg"
done

# With no list named, install-deps.sh installs what make test needs: all five.
want=$(for list in build test web deb windows; do bash "$deps" --print "$list"; done)
[ "$(bash "$deps" --print)" = "$want" ] || fail "install-deps.sh with no list does not give build, test, web, deb and windows"

# The lists each make target installs, from what make would run.
lists_of_target() {
  make --no-print-directory -n -C "$source" "$1" 2>/dev/null |
    sed -n 's|^scripts/install-deps.sh *||p' | tr '\n' ' ' | xargs
}
# A packager's make install and make uninstall never install packages.
for entry in run:build build:build install: uninstall: web:"build web" deb:"build deb" windows:"build windows"; do
  target=${entry%%:*}
  want=${entry#*:}
  got=$(lists_of_target "$target")
  [ "$got" = "$want" ] || fail "make $target installs the lists '$got', not '$want'"
done
# (An empty answer must come from a target that runs: make install installs.)
make --no-print-directory -n -C "$source" install 2>/dev/null | grep -q '^cmake --install ' ||
  fail "make install does not run cmake --install"
grep -qx 'scripts/install-deps.sh build test web deb windows' "$source/scripts/test.sh" ||
  fail "scripts/test.sh does not install the five lists"

[ "$failures" -eq 0 ] || exit 1
echo "ok: the package lists"
