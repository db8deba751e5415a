#!/usr/bin/env bash
# Installs the missing Debian packages of the named lists, scripts/packages/NAME.txt
# (one package a line, `#` starts a comment), with apt-get as root or through sudo.
#   scripts/install-deps.sh build        what building and running need (make run)
#   scripts/install-deps.sh build web    ... and the page (make web); deb: the package;
#                                        windows: the Windows programs (make windows)
#   scripts/install-deps.sh              every list make test needs: build test web deb windows
#   scripts/install-deps.sh --print ...  prints the packages of the lists, installs nothing
# A name with a slash in it is the path of a list of its own.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
print=false
if [ "${1:-}" = --print ]; then
  print=true
  shift
fi
[ $# -gt 0 ] || set -- build test web deb windows

packages=()
for name in "$@"; do
  case $name in
    */*) list=$name ;;
    *) list=$here/packages/$name.txt ;;
  esac
  [ -f "$list" ] || { echo "install-deps: no package list $list" >&2; exit 2; }
  # The last line counts without its newline too.
  while read -r pkg || [ -n "$pkg" ]; do
    pkg=${pkg%%#*}
    pkg=$(echo "$pkg" | xargs)
    if [ -n "$pkg" ]; then packages+=("$pkg"); fi
  done <"$list"
done

if $print; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi
missing=()
for pkg in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing missing Debian packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
