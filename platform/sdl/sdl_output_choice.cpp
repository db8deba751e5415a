// Which output the window presents through. Whether a hardware renderer is
// wanted is told here; sdl_window.cpp tries it first and, when it fails, comes
// here on a fresh window. Otherwise on X the program's own X image, which
// puts from shared memory without SDL's wait for the server at every update
// (one wake-up a frame, not two); elsewhere straight into the window surface,
// which costs less CPU than any software renderer. SDL_RENDER_DRIVER, when
// set, is taken as it is. Without a window surface from SDL (Wayland) the
// output is the program's own; failing that, any renderer SDL has.
#include "sdl/sdl_output_choice.h"

#include <SDL.h>

#include "sdl/sdl_gpu_probe.h"
#include "sdl/sdl_output.h"
#include "sdl/sdl_output_renderer.h"
#include "sdl/sdl_output_surface.h"
#include "sdl/wayland/sdl_output_wayland.h"
#include "sdl/x11/sdl_output_x_image.h"

namespace sdl_backend {

bool render_driver_named() {
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    return named != nullptr && *named != '\0';
}

bool hardware_renderer_wanted() { return !render_driver_named() && gl_probe_hardware(); }

Output* open_output(SDL_Window* window) {
    if (render_driver_named()) {
        Output* named = open_renderer_texture(window, false);
        // On a visual of too few bits the refusal names the visual, not the renderer.
        if (named == nullptr) x11_visual_usable(window);
        return named;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool x11 = driver != nullptr && SDL_strcmp(driver, "x11") == 0;
    if (Output* image = open_x_image(window)) return image;
    // A visual nothing can write (depth 8) is refused with the reason.
    if (x11 && !x11_visual_usable(window)) return nullptr;
    if (Output* surface = open_window_surface(window)) return surface;
    if (Output* buffers = open_wayland_buffers(window)) return buffers;
    if (x11) return nullptr;
    return open_renderer_texture(window, false);
}

}  // namespace sdl_backend
