# The environment every wine of the Windows tests runs in, beside its
# WINEPREFIX: sourced by make_prefix.sh and run_units.sh, and the same as
# WinePrefix::environment() in wine_prefix.cpp, so that a prefix is used as
# it was made (no wine debug output, 64-bit, no Mono or Gecko installs).
export WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
