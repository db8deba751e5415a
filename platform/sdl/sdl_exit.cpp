// Process exit: the window closed, SDL shut down.
#include <SDL.h>

#include <cstdlib>

#include "sdl/x11/sdl_x11.h"
#include "services/backend.h"

namespace backend {

void exit_process(int status) {
    sdl_backend::x11_end_if_window_gone(status);
    video_close();
    SDL_Quit();
    std::exit(status);
}

}  // namespace backend
