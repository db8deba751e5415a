#!/usr/bin/env bash
# Removes the files an install put in place, as CMake listed them in its install
# manifest (one absolute path a line, the last without a newline), then the
# folders of the program's own (share/doc/kavort, share/doc/kavort-screensaver)
# once they are empty. Files
# that are gone already are skipped; nothing outside the list is touched.
# Usage: scripts/uninstall.sh [MANIFEST]   (defaults to build/install_manifest.txt)
set -euo pipefail
manifest=${1:-$(dirname "$0")/../build/install_manifest.txt}
if [ ! -f "$manifest" ]; then
  echo "uninstall: no $manifest: nothing was installed from this build (make install writes it)" >&2
  exit 1
fi
removed=0
own_dirs=()
while IFS= read -r file || [ -n "$file" ]; do
  [ -n "$file" ] || continue
  if [ -e "$file" ] || [ -L "$file" ]; then
    rm -f -- "$file"
    echo "removed $file"
    removed=$((removed + 1))
  fi
  dir=$(dirname -- "$file")
  case $(basename -- "$dir") in kavort | kavort-*) own_dirs+=("$dir") ;; esac
done <"$manifest"
for dir in "${own_dirs[@]}"; do
  if [ -d "$dir" ]; then rmdir --ignore-fail-on-non-empty -- "$dir"; fi
done
echo "uninstall: removed $removed files listed in $manifest"
