// Wayland only (sdl_wayland_display.cpp): the display checked before SDL is
// handed it, and a compositor that goes away.
#pragma once

#include <cstddef>

namespace sdl_backend {

// True when the environment names a Wayland display (WAYLAND_DISPLAY, or a
// connection handed over in WAYLAND_SOCKET).
bool wayland_display_named();
// Before SDL starts on Wayland: false, with the reason written to `reason`,
// when the display cannot be reached or its compositor lacks what SDL's
// Wayland driver needs to start (SDL crashes without a seat).
bool wayland_display_usable(char* reason, size_t size);
// Ends the program with status 1 and one line on standard error when the
// connection to the compositor has failed; does nothing otherwise.
void wayland_exit_if_lost();

}  // namespace sdl_backend
