// Wayland only (sdl_output_wayland.cpp): shared-memory buffers of the
// program's own as the output for the window's surface, as SDL gives it no
// window surface.
#pragma once

struct SDL_Window;

namespace sdl_backend {

class Output;

// The output, or null (and off Wayland).
Output* open_wayland_buffers(SDL_Window* window);

}  // namespace sdl_backend
