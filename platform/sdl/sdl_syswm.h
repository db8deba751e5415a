// What SDL says of the window system behind a window (sdl_syswm.cpp).
#pragma once

#include <SDL_syswm.h>

namespace sdl_backend {

// The window's handles on `subsystem` (SDL_SYSWM_X11, SDL_SYSWM_WAYLAND):
// false when SDL does not say or the window is on another.
bool window_system_info(SDL_Window* window, SDL_SYSWM_TYPE subsystem, SDL_SysWMinfo& info);

}  // namespace sdl_backend
