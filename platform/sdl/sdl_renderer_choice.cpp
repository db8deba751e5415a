// How the window presents: through a hardware renderer when there is one,
// otherwise straight into the window surface, which costs less CPU than any
// software renderer. SDL_RENDER_DRIVER, when set, is taken as it is. Without a
// window surface from SDL (an X visual it cannot name, or Wayland) the surface
// is the program's own; failing that, any renderer SDL has.
#include "sdl/sdl_backend.h"
#include "sdl/sdl_video.h"

namespace sdl_backend {

bool render_driver_named() {
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    return named != nullptr && *named != '\0';
}

bool create_window_and_renderer(int display) {
    g_window = create_window(display);
    if (g_window == nullptr) return false;
    if (render_driver_named()) {
        g_renderer = SDL_CreateRenderer(g_window, -1, 0);
        // On a visual of too few bits the refusal names the visual, not the renderer.
        if (g_renderer == nullptr) x11_visual_usable(g_window);
        return g_renderer != nullptr;
    }
    if (gl_probe_hardware()) {
        g_renderer = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_ACCELERATED);
        if (g_renderer != nullptr && renderer_is_hardware(g_renderer)) return true;
        // Start again on a fresh window: the OpenGL attempt may have recreated it.
        if (g_renderer != nullptr) SDL_DestroyRenderer(g_renderer);
        SDL_DestroyWindow(g_window);
        g_renderer = nullptr;
        g_window = create_window(display);
    }
    if (g_window == nullptr) return false;
    if (SDL_GetWindowSurface(g_window) != nullptr || x11_own_surface_open(g_window) ||
        wayland_surface_open(g_window)) {
        return true;
    }
    // On X that leaves a visual nothing can write (depth 8): refused with the reason.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && SDL_strcmp(driver, "x11") == 0) return false;
    g_renderer = SDL_CreateRenderer(g_window, -1, 0);
    return g_renderer != nullptr;
}

}  // namespace sdl_backend
