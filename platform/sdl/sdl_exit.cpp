// Process exit: the window closed, SDL shut down.
#include <SDL.h>

#include <cstdlib>

#include "sdl/sdl_backend.h"

namespace backend {

void exit_process(int status) {
    sdl_backend::x11_end_if_window_gone(status);
    sdl_backend::video_close();
    SDL_Quit();
    std::exit(status);
}

}  // namespace backend
