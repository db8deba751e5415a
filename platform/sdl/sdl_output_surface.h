// SDL's window surface as an output, where SDL has one (sdl_output_surface.cpp).
#pragma once

struct SDL_Window;

namespace sdl_backend {

class Output;

// The output, or null with the reason as SDL's error.
Output* open_window_surface(SDL_Window* window);

}  // namespace sdl_backend
