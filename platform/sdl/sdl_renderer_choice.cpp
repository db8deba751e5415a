// How the window presents: through a hardware renderer when there is one,
// otherwise straight into the window surface, which costs less CPU than any
// software renderer. SDL_RENDER_DRIVER, when set, is taken as it is.
#include "sdl/sdl_video.h"

namespace sdl_backend {

bool render_driver_named() {
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    return named != nullptr && *named != '\0';
}

bool create_window_and_renderer(int scale) {
    g_window = create_window(scale);
    if (g_window == nullptr) return false;
    if (render_driver_named()) {
        g_renderer = SDL_CreateRenderer(g_window, -1, 0);
        return g_renderer != nullptr;
    }
    if (gl_probe_hardware()) {
        g_renderer = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_ACCELERATED);
        if (g_renderer != nullptr && renderer_is_hardware(g_renderer)) return true;
        // Start again on a fresh window: the OpenGL attempt may have recreated it.
        if (g_renderer != nullptr) SDL_DestroyRenderer(g_renderer);
        SDL_DestroyWindow(g_window);
        g_renderer = nullptr;
        g_window = create_window(scale);
    }
    return g_window != nullptr && SDL_GetWindowSurface(g_window) != nullptr;
}

}  // namespace sdl_backend
