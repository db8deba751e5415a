// The one lookup of a window's window-system handles, for the X11 and
// Wayland files.
#include "sdl/sdl_syswm.h"

namespace sdl_backend {

bool window_system_info(SDL_Window* window, SDL_SYSWM_TYPE subsystem, SDL_SysWMinfo& info) {
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == subsystem;
}

}  // namespace sdl_backend
