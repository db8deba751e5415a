// A renderer's streaming texture as an output (sdl_output_renderer.cpp).
#pragma once

struct SDL_Window;

namespace sdl_backend {

class Output;

// A texture of the renderer's output size, copied one to one, or null with
// the reason as SDL's error. `hardware`: only an accelerated renderer that is
// not OpenGL on a software rasterizer; otherwise any renderer SDL gives.
Output* open_renderer_texture(SDL_Window* window, bool hardware);

}  // namespace sdl_backend
