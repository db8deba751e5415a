#!/usr/bin/env bash
# Checks what `cmake --install` and the Debian package put on a machine.
# Usage: install_checks.sh CASE BUILD_DIR SOURCE_DIR VERSION APP_ID
# CASE: tree, docs (an install from BUILD_DIR), deb, lintian (the package that
# scripts/build-deb.sh made in BUILD_DIR).
# Everything goes into a scratch directory; nothing touches the real /usr.
set -euo pipefail

case_name=$1
build=$2
source=$3
version=$4
app_id=$5

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The files a prefix holds after an install, relative to it. The package's
# program is in games/ instead of bin/.
expected_files="bin/kavort
share/applications/$app_id.desktop
share/doc/kavort/changelog.gz
share/doc/kavort/copyright
share/icons/hicolor/128x128/apps/kavort.png
share/icons/hicolor/256x256/apps/kavort.png
share/icons/hicolor/48x48/apps/kavort.png
share/icons/hicolor/64x64/apps/kavort.png
share/man/man6/kavort.6.gz
share/metainfo/$app_id.metainfo.xml"

install_into() {
  cmake --install "$build" --prefix "$1" >"$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log" >&2; fail "cmake --install into $1"; }
}

files_under() {
  (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
}

# Runs an installed program with no display at all and checks the refusal.
check_refusal() {
  local bin=$1 status=0
  mkdir -p "$scratch/runtime"
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$scratch/runtime" \
    timeout 30 "$bin" </dev/null >"$scratch/out" 2>"$scratch/err" || status=$?
  [ "$status" -eq 0 ] || fail "$bin without a display exited with status $status"
  printf '\n  this program runs on VGA 16 color only\n' >"$scratch/want"
  cmp -s "$scratch/want" "$scratch/out" ||
    fail "$bin without a display printed: $(cat -A "$scratch/out")"
  if [ "$(wc -l <"$scratch/err")" -ne 1 ] || [ -z "$(tr -d '[:space:]' <"$scratch/err")" ]; then
    fail "$bin without a display should give one line of reason on stderr, gave: $(cat "$scratch/err")"
  fi
}

# The man page is compressed with gzip -9n, renders without a warning and
# documents every key and the refusal.
check_man_page() {
  local page=$1
  check_gzip "$page"
  [ -z "$(zcat "$page" | groff -man -Tutf8 -ww -z 2>&1)" ] ||
    fail "groff warns about $page: $(zcat "$page" | groff -man -Tutf8 -ww -z 2>&1)"
  MANWIDTH=80 man --warnings -l "$page" >"$scratch/man.txt" 2>"$scratch/man.err" ||
    fail "man -l $page failed: $(cat "$scratch/man.err")"
  [ ! -s "$scratch/man.err" ] || fail "man -l $page warns: $(cat "$scratch/man.err")"
  local heading
  for heading in NAME SYNOPSIS DESCRIPTION KEYS "STANDARD INPUT" "EXIT STATUS" DIAGNOSTICS; do
    grep -qx "$heading" "$scratch/man.txt" || fail "man page has no section $heading"
  done
  # Each key is a tagged paragraph of the KEYS section: the tag starts the line at the indent.
  sed -n '/^KEYS$/,/^[A-Z]/p' "$scratch/man.txt" >"$scratch/keys.txt"
  local key
  for key in Enter "0 to 9" i h v c f Space Esc Alt+Enter "Ctrl+C, Ctrl+Break"; do
    awk -v tag="       $key" 'index($0, tag) == 1 && substr($0, length(tag) + 1, 1) ~ /^( |)$/ { found = 1 }
      END { exit !found }' "$scratch/keys.txt" || fail "man page KEYS has no entry for '$key'"
  done
  grep -qF '  this program runs on VGA 16 color only' "$scratch/man.txt" ||
    fail "man page does not quote the refusal text"
  grep -qE "kavort $version +" "$scratch/man.txt" || fail "man page footer does not name version $version"
}

# Compressed at the best level, without a name or time stamp in the header.
check_gzip() {
  gzip -t "$1" || fail "$1 is not a gzip file"
  local header
  header=$(od -An -tx1 -N10 "$1" | tr -d ' \n')
  # Flags (byte 3) without FNAME, modification time (bytes 4..7) zero, XFL (byte 8) 2: -9.
  [ "${header:6:2}" = 00 ] && [ "${header:8:8}" = 00000000 ] && [ "${header:16:2}" = 02 ] ||
    fail "$1 is not compressed with gzip -9n (header $header)"
}

# The desktop entry validates and points at the installed program and icon.
check_desktop_entry() {
  local prefix=$1 bindir=$2 entry=$1/share/applications/$app_id.desktop
  local out
  out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
  [ -z "$out" ] || fail "desktop-file-validate warns: $out"
  local exec icon
  exec=$(sed -n 's/^Exec=//p' "$entry")
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -x "$prefix/$bindir/${exec%% *}" ] || fail "Exec=$exec is not an installed program"
  # Desktops match the program's window with its entry by the window's class
  # (X11) or app_id (Wayland): the program gives both as the entry's name.
  local wm_class
  wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
  [ "$wm_class" = "$app_id" ] || fail "StartupWMClass=$wm_class, the window's class is $app_id"
  case $app_id in org.example.* | com.example.* | net.example.*)
    fail "the application id $app_id is a placeholder" ;;
  esac
  local size
  for size in 48 64 128 256; do
    [ -f "$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png" ] ||
      fail "Icon=$icon has no ${size}x${size} icon"
  done
}

# The AppStream metadata validates on its own and with the desktop entry and
# icons beside it, without a single remark, and has a release entry for this version.
check_metainfo() {
  local root=$1 prefix=$2 out status
  local metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
  status=0
  out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || status=$?
  if [ "$status" -ne 0 ] || grep -qE '^ *[EWIP]: ' <<<"$out"; then
    fail "appstreamcli validate $metainfo: $out"
  fi
  status=0
  out=$(appstreamcli validate-tree --no-net --pedantic "$root" 2>&1) || status=$?
  if [ "$status" -ne 0 ] || grep -qE '^ *[EWIP]: ' <<<"$out"; then
    fail "appstreamcli validate-tree $root: $out"
  fi
  grep -qF "<id>$app_id</id>" "$metainfo" || fail "$metainfo does not have the id $app_id"
  grep -qF "<release version=\"$version\"" "$metainfo" || fail "$metainfo has no release $version"
  grep -qF '<content_rating type="oars-' "$metainfo" || fail "$metainfo has no content rating"
}

# The changelog's latest entry is this version; the copyright file is in the
# machine-readable format and its MIT licence is the text of LICENSE.
check_doc_files() {
  local doc=$1/share/doc/kavort
  check_gzip "$doc/changelog.gz"
  zcat "$doc/changelog.gz" >"$scratch/changelog"
  local latest
  latest=$(dpkg-parsechangelog -l "$scratch/changelog" -S Version) ||
    fail "the changelog does not parse"
  [ "$latest" = "$version" ] || fail "the changelog's latest entry is $latest, the project is $version"
  [ "$(head -1 "$doc/copyright")" = 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ] ||
    fail "the copyright file is not in the machine-readable format"
  # The stand-alone licence paragraph (the one that starts after an empty line):
  # its lines less the one-space indent, "." for empty lines.
  awk 'on && !/^ / { exit } on; prev == "" && /^License: MIT$/ { on = 1 } { prev = $0 }' "$doc/copyright" |
    sed 's/^ //; s/^\.$//' >"$scratch/mit"
  sed -n '/^Permission/,$p' "$source/LICENSE" >"$scratch/license"
  diff -u "$scratch/license" "$scratch/mit" >"$scratch/license.diff" ||
    fail "the copyright file's MIT licence differs from LICENSE: $(cat "$scratch/license.diff")"
  grep -q '^License: GPL-2+$' "$doc/copyright" || fail "the copyright file does not name the font's licence"
}

case $case_name in
tree)
  install_into "$scratch/prefix"
  got=$(files_under "$scratch/prefix")
  [ "$got" = "$expected_files" ] || fail "installed files differ:
$(diff <(echo "$expected_files") <(echo "$got") || true)"
  [ -x "$scratch/prefix/bin/kavort" ] || fail "bin/kavort is not executable"
  for size in 48 64 128 256; do
    icon=$scratch/prefix/share/icons/hicolor/${size}x${size}/apps/kavort.png
    file -b "$icon" | grep -q "^PNG image data, $size x $size," ||
      fail "$icon is $(file -b "$icon")"
  done
  # The window's icon, compiled in from this PPM, is the packaged 64 x 64 icon.
  differing=$(compare -metric AE "$source/packaging/icons/kavort-64.ppm" \
    "$scratch/prefix/share/icons/hicolor/64x64/apps/kavort.png" null: 2>&1) || true
  [ "$differing" = 0 ] || fail "the window icon differs from the 64 x 64 icon: $differing pixels"
  check_refusal "$scratch/prefix/bin/kavort"
  ;;
docs)
  install_into "$scratch/prefix"
  check_man_page "$scratch/prefix/share/man/man6/kavort.6.gz"
  check_desktop_entry "$scratch/prefix" bin
  check_metainfo "$scratch/prefix" "$scratch/prefix"
  check_doc_files "$scratch/prefix"
  ;;
deb | lintian)
  debs=("$build"/*.deb)
  if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "the package build made ${#debs[@]} packages: ${debs[*]}"
  fi
  deb=${debs[0]}
  ;;&
lintian)
  # Every tag but the informational ones fails; the output shows them all.
  status=0
  lintian --pedantic --display-info --color never \
    --fail-on error,warning,pedantic "$deb" || status=$?
  [ "$status" -eq 0 ] || fail "lintian found errors, warnings or pedantic remarks in $deb"
  ;;
deb)
  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Package)" = kavort ] || fail "Package: $(field Package)"
  [ "$(field Version)" = "$version" ] || fail "Version: $(field Version), project is $version"
  [ "$(field Section)" = games ] || fail "Section: $(field Section)"
  [ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
  [ -n "$(field Maintainer)" ] || fail "no Maintainer"
  [ -n "$(field Description)" ] || fail "no Description"
  depends=$(field Depends)
  grep -qE '(^|, )libsdl2-2\.0-0( |,|$)' <<<"$depends" || fail "Depends lacks the SDL2 runtime: $depends"
  ! grep -q -- '-dev' <<<"$depends" || fail "Depends names a development package: $depends"
  # GNOME on Wayland leaves the title bar to the program: SDL draws it through libdecor's plugin.
  grep -qE '(^|, )libdecor-0-plugin-1-cairo( |,|$)' <<<"$(field Recommends)" ||
    fail "Recommends lacks libdecor's plugin: $(field Recommends)"

  # The package holds exactly what an install into /usr would, the program in /usr/games.
  packaged_files=$(sed 's|^bin/|games/|' <<<"$expected_files" | LC_ALL=C sort)
  install_into "$scratch/prefix"
  dpkg-deb -x "$deb" "$scratch/root"
  [ "$(files_under "$scratch/root")" = "$(sed 's|^|usr/|' <<<"$packaged_files")" ] ||
    fail "the package's files differ from an install: $(files_under "$scratch/root")"
  for f in $packaged_files; do
    [ "$f" = games/kavort ] && continue  # the packaged binary is stripped
    cmp -s "$scratch/prefix/$f" "$scratch/root/usr/$f" || fail "packaged $f differs from the installed one"
  done

  # Built with the hardening flags and stripped as Debian strips.
  bin=$scratch/root/usr/games/kavort
  # Each listing whole in a variable: grep -q in a pipe would end readelf early,
  # and pipefail would take that for a failure.
  dynamic=$(readelf -d "$bin")
  segments=$(readelf -lW "$bin")
  symbols=$(readelf --dyn-syms -W "$bin")
  sections=$(readelf -SW "$bin")
  grep -q 'FLAGS.*BIND_NOW' <<<"$dynamic" || fail "$bin is not linked with -z now"
  grep -q GNU_RELRO <<<"$segments" || fail "$bin has no read-only relocations"
  grep -q ' __stack_chk_fail@' <<<"$symbols" || fail "$bin has no stack protector"
  grep -qE ' __[a-z]+_chk@' <<<"$symbols" || fail "$bin calls no fortified function"
  for section in .comment .symtab .debug_info; do
    ! grep -qF " $section " <<<"$sections" || fail "$bin still has a $section section"
  done

  check_refusal "$bin"
  check_man_page "$scratch/root/usr/share/man/man6/kavort.6.gz"
  check_desktop_entry "$scratch/root/usr" games
  check_metainfo "$scratch/root" "$scratch/root/usr"
  check_doc_files "$scratch/root/usr"
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
echo "ok: $case_name"
