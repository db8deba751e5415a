#!/usr/bin/env bash
# Checks what `cmake --install` and the Debian package put on a machine.
# Usage: install_checks.sh CASE BUILD_DIR SOURCE_DIR VERSION APP_ID
# CASE: tree, docs (an install from BUILD_DIR), uninstall (scripts/uninstall.sh
# on such an install), deb, lintian (the packages that scripts/build-deb.sh made
# in BUILD_DIR: kavort and kavort-screensaver).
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
# The screen saver's, in the package kavort-screensaver.
saver_files="libexec/xscreensaver/kavort
share/applications/screensavers/kavort.desktop
share/doc/kavort-screensaver/changelog.gz
share/doc/kavort-screensaver/copyright
share/man/man6/kavort.6x.gz
share/xscreensaver/config/kavort.xml"
all_files=$(printf '%s\n%s\n' "$expected_files" "$saver_files" | LC_ALL=C sort)

# Installs the components one by one (the program's, Unspecified, and the
# screen saver's), so that CMake writes their lists of files to
# install_manifest_<component>.txt and leaves the install_manifest.txt of a
# real install (what make uninstall reads) alone.
install_components="Unspecified screensaver"
install_into() {
  local manifest=$build/install_manifest.txt component
  if [ -f "$manifest" ]; then cp "$manifest" "$scratch/manifest.before"; fi
  for component in $install_components; do
    cmake --install "$build" --prefix "$1" --component "$component" >"$scratch/install.log" 2>&1 ||
      { cat "$scratch/install.log" >&2; fail "cmake --install of $component into $1"; }
  done
  if [ -f "$scratch/manifest.before" ]; then
    cmp -s "$manifest" "$scratch/manifest.before" || fail "the scratch install rewrote $manifest"
  else
    [ ! -e "$manifest" ] || fail "the scratch install wrote $manifest"
  fi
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

# A man page compressed with gzip -9n that renders without a warning, as text
# 80 columns wide in `text`, with every section heading that follows.
render_man_page() {
  local page=$1 text=$2 heading
  shift 2
  check_gzip "$page"
  [ -z "$(zcat "$page" | groff -man -Tutf8 -ww -z 2>&1)" ] ||
    fail "groff warns about $page: $(zcat "$page" | groff -man -Tutf8 -ww -z 2>&1)"
  MANWIDTH=80 man --warnings -l "$page" >"$text" 2>"$scratch/man.err" ||
    fail "man -l $page failed: $(cat "$scratch/man.err")"
  [ ! -s "$scratch/man.err" ] || fail "man -l $page warns: $(cat "$scratch/man.err")"
  for heading in "$@"; do
    grep -qx "$heading" "$text" || fail "$page has no section $heading"
  done
}

# The program's man page documents every key and the refusal.
check_man_page() {
  render_man_page "$1" "$scratch/man.txt" NAME SYNOPSIS DESCRIPTION KEYS "STANDARD INPUT" "EXIT STATUS" DIAGNOSTICS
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
  # A saver user who finds this page (man kavort with both packages installed) is led to the saver's.
  grep -qF 'man 6x kavort' "$scratch/man.txt" || fail "man page does not lead to the saver's page (man 6x kavort)"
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
  local doc=$1/share/doc/${2:-kavort}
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

# Built with the hardening flags and stripped as Debian strips.
check_hardened() {
  local bin=$1 dynamic segments symbols sections section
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
}

# The screen saver's man page renders without a warning, documents every
# option, and gives the line a user adds to ~/.xscreensaver, which names the
# hack KAVORT and runs the saver at `program`, where it is installed.
check_saver_man_page() {
  local option program=$2
  render_man_page "$1" "$scratch/saver-man.txt" NAME SYNOPSIS DESCRIPTION OPTIONS XSCREENSAVER "TRYING IT OUT" \
    "EXIT STATUS" DIAGNOSTICS
  sed -n '/^OPTIONS$/,/^[A-Z]/p' "$scratch/saver-man.txt" >"$scratch/options.txt"
  for option in --root "--window-id id" --window "--tail lines" "--speed limit" "--mirror none|h|v|both" \
    "--vary seconds" "--seed n" --help; do
    grep -qE "^       $option( |$)" "$scratch/options.txt" || fail "the saver's man page has no entry for $option"
  done
  sed 's/^ *//' "$scratch/saver-man.txt" >"$scratch/saver-man.lines"
  grep -qxF "\"KAVORT\"  $program --root \\n\\" "$scratch/saver-man.lines" ||
    fail "the saver's man page does not give the line for ~/.xscreensaver's programs: with $program"
  grep -qxF "programs: \"KAVORT\"  $program --root" "$scratch/saver-man.lines" ||
    fail "the saver's man page does not give a programs: line for $program alone"
  ! grep -qF 'VGA 16 color' "$scratch/saver-man.txt" || fail "the saver's man page quotes the animation's refusal"
  grep -qE "kavort $version +" "$scratch/saver-man.txt" || fail "the saver's man page footer does not name $version"
}

# The saver's desktop entry validates (a hint that Screensaver is no main
# category aside) and runs the installed saver on the root window. `program`
# is where the entry's Exec points once installed, `installed` the file there.
check_saver_desktop_entry() {
  local entry=$1 program=$2 installed=$3 out
  out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate $entry: $out"
  ! grep -qv ': hint: ' <<<"$out" || fail "desktop-file-validate warns: $out"
  [ "$(sed -n 's/^Exec=//p' "$entry")" = "$program --root" ] || fail "$entry: Exec is not $program --root"
  [ "$(sed -n 's/^TryExec=//p' "$entry")" = "$program" ] || fail "$entry: TryExec is not $program"
  grep -qx 'Categories=Screensaver;' "$entry" || fail "$entry is not in the Screensaver category"
  [ -x "$installed" ] || fail "$installed is not an installed program"
}

# The settings panel is well-formed XML in xscreensaver's format, and the saver
# takes every command line it can make.
check_saver_settings() {
  local xml=$1 saver=$2 out
  out=$(xmllint --noout "$xml" 2>&1) || fail "xmllint $xml: $out"
  grep -q '<screensaver name="kavort" _label="KAVORT">' "$xml" || fail "$xml does not describe the hack kavort"
  grep -qF '<command arg="--root"/>' "$xml" || fail "$xml has no <command arg=\"--root\"/>"
  grep -q '<_description>' "$xml" || fail "$xml has no description"
  local args=() arg
  mapfile -t args < <(sed -n 's/.*arg-set="\([^"]*\)".*/\1/p' "$xml")
  # Every value the saver takes is offered; the defaults need no argument.
  local want
  for want in "--tail "{10,20,30,40,60,70,80,90,99} "--speed "{7,15,31,127} "--mirror "{h,v,both}; do
    printf '%s\n' "${args[@]}" | grep -qxF -- "$want" || fail "$xml offers no '$want'"
  done
  # The slider's range and default, each put into its argument.
  local slider low high default
  slider=$(tr '\n' ' ' <"$xml" | grep -o '<number [^>]*>')
  low=$(sed -n 's/.* low="\([^"]*\)".*/\1/p' <<<"$slider")
  high=$(sed -n 's/.* high="\([^"]*\)".*/\1/p' <<<"$slider")
  default=$(sed -n 's/.* default="\([^"]*\)".*/\1/p' <<<"$slider")
  arg=$(sed -n 's/.* arg="\([^"]*\)".*/\1/p' <<<"$slider")
  [ "$arg" = "--vary %" ] || fail "$xml's slider gives '$arg', not --vary"
  # One way along: from rarely to often (the command line's seconds inverted),
  # never down to 0, which is a box of its own after it (a later --vary wins).
  grep -qF 'convert="invert"' <<<"$slider" || fail "$xml's slider does not run from rarely to often"
  [ "$low" -ge 5 ] || fail "$xml's slider goes down to $low s"
  tr '\n' ' ' <"$xml" | grep -qE '<number [^>]*>.*<boolean [^>]*arg-set="--vary 0"' ||
    fail "$xml has no box for never after its slider"
  args+=("${arg/\%/$low}" "${arg/\%/$high}" "${arg/\%/$default}")
  for arg in "${args[@]}"; do
    # shellcheck disable=SC2086 # the setting is several words
    "$saver" --root $arg --help >/dev/null 2>"$scratch/err" ||
      fail "the saver refuses the setting '$arg' of $xml: $(cat "$scratch/err")"
  done
}

case $case_name in
tree)
  install_into "$scratch/prefix"
  got=$(files_under "$scratch/prefix")
  [ "$got" = "$all_files" ] || fail "installed files differ:
$(diff <(echo "$all_files") <(echo "$got") || true)"
  [ -x "$scratch/prefix/bin/kavort" ] || fail "bin/kavort is not executable"
  [ -x "$scratch/prefix/libexec/xscreensaver/kavort" ] || fail "libexec/xscreensaver/kavort is not executable"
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
  # Every path the installed files name is under the prefix given to the
  # install, not the build's CMAKE_INSTALL_PREFIX (/usr/local).
  saver=$scratch/prefix/libexec/xscreensaver/kavort
  check_saver_man_page "$scratch/prefix/share/man/man6/kavort.6x.gz" "$saver"
  check_saver_desktop_entry "$scratch/prefix/share/applications/screensavers/kavort.desktop" "$saver" "$saver"
  zcat "$scratch/prefix/share/man/man6/kavort.6x.gz" >"$scratch/saver.6x"
  grep -qF "$scratch/prefix/share/xscreensaver/config/kavort.xml" "$scratch/saver.6x" ||
    fail "the saver's man page does not name its settings panel in the prefix"
  left=$( (grep -rlI /usr/local "$scratch/prefix" || true; ! grep -qF /usr/local "$scratch/saver.6x" || echo kavort.6x) )
  [ -z "$left" ] || fail "installed files name /usr/local: $left"
  # xscreensaver's Documentation button runs "man kavort": with the saver
  # alone that is its page; with the program too, the program's, which leads
  # to the saver's (check_man_page).
  [ "$(MANPATH=$scratch/prefix/share/man man -w kavort)" = "$scratch/prefix/share/man/man6/kavort.6.gz" ] ||
    fail "man kavort does not find the program's page beside the saver's"
  install_components=screensaver install_into "$scratch/saver-only"
  [ "$(MANPATH=$scratch/saver-only/share/man man -w kavort)" = "$scratch/saver-only/share/man/man6/kavort.6x.gz" ] ||
    fail "man kavort does not find the saver's page when only the saver is installed"
  check_saver_settings "$scratch/prefix/share/xscreensaver/config/kavort.xml" \
    "$scratch/prefix/libexec/xscreensaver/kavort"
  ;;
deb | lintian)
  debs=("$build"/*.deb)
  arch=$(dpkg --print-architecture)
  deb=$build/kavort_${version}_$arch.deb
  saver_deb=$build/kavort-screensaver_${version}_$arch.deb
  if [ ${#debs[@]} -ne 2 ] || [ ! -f "$deb" ] || [ ! -f "$saver_deb" ]; then
    fail "the package build should make $deb and $saver_deb, made ${#debs[@]}: ${debs[*]}"
  fi
  ;;&
lintian)
  # Every tag but the informational ones fails; the output shows them all.
  for package in "$deb" "$saver_deb"; do
    status=0
    lintian --pedantic --display-info --color never \
      --fail-on error,warning,pedantic "$package" || status=$?
    [ "$status" -eq 0 ] || fail "lintian found errors, warnings or pedantic remarks in $package"
  done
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
  # GNOME on Wayland leaves the title bar to the program: SDL draws it through
  # libdecor's plugin. The saver, an X11 client only, never loads it.
  grep -qE '(^|, )libdecor-0-plugin-1-cairo( |,|$)' <<<"$(field Recommends)" ||
    fail "Recommends lacks libdecor's plugin: $(field Recommends)"
  [ -z "$(dpkg-deb -f "$saver_deb" Recommends)" ] ||
    fail "the saver recommends $(dpkg-deb -f "$saver_deb" Recommends)"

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

  bin=$scratch/root/usr/games/kavort
  check_hardened "$bin"
  check_refusal "$bin"
  check_man_page "$scratch/root/usr/share/man/man6/kavort.6.gz"
  check_desktop_entry "$scratch/root/usr" games
  check_metainfo "$scratch/root" "$scratch/root/usr"
  check_doc_files "$scratch/root/usr"

  # The screen saver's package: its own files, the saver in /usr/libexec/xscreensaver.
  sfield() { dpkg-deb -f "$saver_deb" "$1"; }
  [ "$(sfield Package)" = kavort-screensaver ] || fail "Package: $(sfield Package)"
  [ "$(sfield Version)" = "$version" ] || fail "Version: $(sfield Version), project is $version"
  [ "$(sfield Section)" = x11 ] || fail "the saver's Section: $(sfield Section)"
  [ "$(sfield Architecture)" = "$arch" ] || fail "the saver's Architecture: $(sfield Architecture)"
  [ "$(sfield Suggests)" = xscreensaver ] || fail "the saver's Suggests: $(sfield Suggests)"
  [ -n "$(sfield Description)" ] || fail "the saver has no Description"
  depends=$(sfield Depends)
  grep -qE '(^|, )libx11-6( |,|$)' <<<"$depends" || fail "the saver's Depends lacks Xlib: $depends"
  ! grep -qE 'sdl|-dev' <<<"$depends" || fail "the saver's Depends names SDL or a development package: $depends"
  dpkg-deb -x "$saver_deb" "$scratch/saver"
  [ "$(files_under "$scratch/saver")" = "$(sed 's|^|usr/|' <<<"$saver_files")" ] ||
    fail "the saver package's files differ from an install: $(files_under "$scratch/saver")"
  for f in $saver_files; do
    case $f in
    libexec/xscreensaver/kavort) continue ;;  # stripped
    # These name installed paths: the same once the scratch prefix reads /usr.
    *.desktop) diff <(sed "s|$scratch/prefix|/usr|g" "$scratch/prefix/$f") "$scratch/saver/usr/$f" >/dev/null ;;
    *.gz) diff <(zcat "$scratch/prefix/$f" | sed "s|$scratch/prefix|/usr|g") <(zcat "$scratch/saver/usr/$f") >/dev/null ;;
    *) cmp -s "$scratch/prefix/$f" "$scratch/saver/usr/$f" ;;
    esac || fail "packaged $f differs from the installed one"
  done
  saver=$scratch/saver/usr/libexec/xscreensaver/kavort
  check_hardened "$saver"
  check_saver_man_page "$scratch/saver/usr/share/man/man6/kavort.6x.gz" /usr/libexec/xscreensaver/kavort
  check_saver_desktop_entry "$scratch/saver/usr/share/applications/screensavers/kavort.desktop" \
    /usr/libexec/xscreensaver/kavort "$saver"
  check_saver_settings "$scratch/saver/usr/share/xscreensaver/config/kavort.xml" "$saver"
  check_doc_files "$scratch/saver/usr" kavort-screensaver
  ;;
uninstall)
  # What make uninstall runs, on the list of files of an install into a scratch
  # prefix that also holds files of another program.
  install_into "$scratch/prefix"
  for component in $install_components; do
    cat "$build/install_manifest_$component.txt" && echo
  done >"$scratch/manifest"
  mkdir -p "$scratch/prefix/share/doc/other"
  echo other >"$scratch/prefix/share/doc/other/README"
  echo other >"$scratch/prefix/share/icons/hicolor/48x48/apps/other.png"
  uninstall=("$source/scripts/uninstall.sh" "$scratch/manifest")
  bash "${uninstall[@]}" >"$scratch/uninstall.log" 2>&1 ||
    fail "uninstall.sh failed: $(cat "$scratch/uninstall.log")"
  left=$(files_under "$scratch/prefix")
  [ "$left" = "share/doc/other/README
share/icons/hicolor/48x48/apps/other.png" ] || fail "after the uninstall the prefix holds: $left"
  own=$(cd "$scratch/prefix" && find . -type d -name 'kavort*' | sed 's|^\./||')
  [ -z "$own" ] || fail "folders of the program's own are left behind: $own"
  [ -d "$scratch/prefix/share/doc/other" ] || fail "the uninstall removed another program's folder"
  # Once more: nothing is left to remove, and that is no failure.
  out=$(bash "${uninstall[@]}" 2>&1) || fail "a second uninstall failed: $out"
  grep -q "removed 0 files" <<<"$out" || fail "a second uninstall said: $out"
  status=0
  out=$(bash "$source/scripts/uninstall.sh" "$scratch/no-such-manifest" 2>&1) || status=$?
  [ "$status" -ne 0 ] && grep -q "nothing was installed" <<<"$out" ||
    fail "uninstall without a manifest gave status $status: $out"
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
echo "ok: $case_name"
