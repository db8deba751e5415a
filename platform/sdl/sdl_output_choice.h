// The output a window presents through (sdl_output_choice.cpp).
#pragma once

struct SDL_Window;

namespace sdl_backend {

class Output;

// The texture of the renderer SDL_RENDER_DRIVER names; otherwise on X the
// program's own X image, elsewhere the window surface, or an output of the
// program's own where SDL has none; failing those, off X, any renderer's
// texture. Null, with the reason as SDL's error,
// when nothing can show the picture.
Output* open_output(SDL_Window* window);
// Whether to try a hardware renderer first: no renderer is named and OpenGL
// runs on hardware.
bool hardware_renderer_wanted();
// SDL_RENDER_DRIVER (or its hint) is set.
bool render_driver_named();

}  // namespace sdl_backend
