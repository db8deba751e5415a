// Process exit: standard output flushed, the window closed, SDL shut down.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "input.h"
#include "sdl/sdl_backend.h"

void exit_program(int16_t status) {
    std::fflush(stdout);
    sdl_backend::video_close();
    SDL_Quit();
    std::exit(status);
}
