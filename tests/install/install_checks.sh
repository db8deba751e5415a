#!/usr/bin/env bash
# Checks what `cmake --install` and the Debian package put on a machine.
# Usage: install_checks.sh CASE BUILD_DIR VERSION
# Everything goes into a scratch directory; nothing touches the real /usr.
set -euo pipefail

case_name=$1
build=$2
version=$3

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The files a prefix holds after an install, relative to it.
expected_files="bin/kavort
share/applications/kavort.desktop
share/icons/hicolor/128x128/apps/kavort.png
share/icons/hicolor/256x256/apps/kavort.png
share/icons/hicolor/48x48/apps/kavort.png
share/icons/hicolor/64x64/apps/kavort.png
share/man/man6/kavort.6"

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

# The man page renders without a warning and documents every key and the refusal.
check_man_page() {
  local page=$1
  [ -z "$(groff -man -Tutf8 -ww -z "$page" 2>&1)" ] ||
    fail "groff warns about $page: $(groff -man -Tutf8 -ww -z "$page" 2>&1)"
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
  for key in Enter "0 to 9" i h v c f Space Esc Alt+Enter; do
    awk -v tag="       $key" 'index($0, tag) == 1 && substr($0, length(tag) + 1, 1) ~ /^( |)$/ { found = 1 }
      END { exit !found }' "$scratch/keys.txt" || fail "man page KEYS has no entry for '$key'"
  done
  grep -qF '  this program runs on VGA 16 color only' "$scratch/man.txt" ||
    fail "man page does not quote the refusal text"
  grep -qE "kavort $version +" "$scratch/man.txt" || fail "man page footer does not name version $version"
}

# The desktop entry validates and points at the installed program and icon.
check_desktop_entry() {
  local prefix=$1 entry=$1/share/applications/kavort.desktop
  local out
  out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
  [ -z "$out" ] || fail "desktop-file-validate warns: $out"
  local exec icon
  exec=$(sed -n 's/^Exec=//p' "$entry")
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -x "$prefix/bin/${exec%% *}" ] || fail "Exec=$exec is not an installed program"
  local size
  for size in 48 64 128 256; do
    [ -f "$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png" ] ||
      fail "Icon=$icon has no ${size}x${size} icon"
  done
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
  check_refusal "$scratch/prefix/bin/kavort"
  ;;
docs)
  install_into "$scratch/prefix"
  check_man_page "$scratch/prefix/share/man/man6/kavort.6"
  check_desktop_entry "$scratch/prefix"
  ;;
deb)
  cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB"; }
  debs=("$scratch"/pkg/*.deb)
  if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "cpack made ${#debs[@]} packages: ${debs[*]}"
  fi
  deb=${debs[0]}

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

  # The package holds exactly what an install into /usr would.
  install_into "$scratch/prefix"
  dpkg-deb -x "$deb" "$scratch/root"
  [ "$(files_under "$scratch/root")" = "$(sed 's|^|usr/|' <<<"$expected_files")" ] ||
    fail "the package's files differ from an install: $(files_under "$scratch/root")"
  for f in $expected_files; do
    [ "$f" = bin/kavort ] && continue  # the packaged binary is stripped
    cmp -s "$scratch/prefix/$f" "$scratch/root/usr/$f" || fail "packaged $f differs from the installed one"
  done
  check_refusal "$scratch/root/usr/bin/kavort"
  check_man_page "$scratch/root/usr/share/man/man6/kavort.6"
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
echo "ok: $case_name"
