// Presents without a renderer: the core's presenter writes the picture at the
// window's size straight into the window's own pixels, in their format, and
// only the rectangles it wrote are sent. The window surface when SDL has one;
// otherwise a surface of the program's own: X visuals SDL cannot name, and
// Wayland, where SDL has no window surface at all.
#include <cstdint>

#include "core/output.h"
#include "core/screen.h"
#include "sdl/sdl_backend.h"
#include "sdl/sdl_video.h"

namespace sdl_backend {
namespace {

// For window surfaces in a format the presenter cannot write (24 bits a
// pixel): the picture at the window's size, blitted in the rectangles that changed.
SDL_Surface* g_staging_surface = nullptr;
SDL_Surface* g_surface = nullptr;  // the window surface of the last present
core::Presenter g_presenter;       // what the window shows
core::Rect g_rects[core::kMaxRects];
SDL_Rect g_sdl_rects[core::kMaxRects];

core::PixelFormat format_of(const SDL_PixelFormat* f) {
    return core::PixelFormat{f->BytesPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask};
}

SDL_Rect to_sdl(const core::Rect& r) { return SDL_Rect{r.x, r.y, r.width, r.height}; }

SDL_Surface* staging_for(const SDL_Surface* surface) {
    if (g_staging_surface != nullptr &&
        (g_staging_surface->w != surface->w || g_staging_surface->h != surface->h)) {
        SDL_FreeSurface(g_staging_surface);
        g_staging_surface = nullptr;
    }
    if (g_staging_surface == nullptr) {
        g_staging_surface =
            SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888);
        core::presenter_reset(g_presenter);
    }
    return g_staging_surface;
}

void present_to_own_surface() {
    core::OutputPixels out{};
    const bool x11 = x11_own_surface_active();
    if (!(x11 ? x11_own_surface_pixels(out) : wayland_surface_pixels(out))) return;
    const int rects = core::present_screen(g_screen, g_presenter, out, g_rects);
    if (x11) {
        x11_own_surface_update(g_rects, rects);
    } else {
        wayland_surface_update(g_rects, rects);
    }
}

}  // namespace

bool surface_path_open() {
    core::presenter_reset(g_presenter);
    return true;
}

void surface_path_close() {
    if (g_staging_surface != nullptr) SDL_FreeSurface(g_staging_surface);
    g_staging_surface = nullptr;
    g_surface = nullptr;
    x11_own_surface_close();
    wayland_surface_close();
}

void present_to_surface(bool redraw) {
    // A new surface, or one the window lost, is painted whole.
    if (redraw) core::presenter_reset(g_presenter);
    if (x11_own_surface_active() || wayland_surface_active()) {
        present_to_own_surface();
        return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(g_window);
    if (!present_call_ok(kGetWindowSurface, surface == nullptr ? -1 : 0)) return;
    if (surface != g_surface) core::presenter_reset(g_presenter);
    g_surface = surface;
    const core::PixelFormat format = format_of(surface->format);
    int rects = 0;
    if (core::format_supported(format)) {
        if (!present_call_ok(kLockSurface, SDL_LockSurface(surface))) return;
        const core::OutputPixels out{static_cast<uint8_t*>(surface->pixels), surface->pitch, surface->w,
                                     surface->h, format};
        rects = core::present_screen(g_screen, g_presenter, out, g_rects);
        SDL_UnlockSurface(surface);
    } else {
        SDL_Surface* staging = staging_for(surface);
        if (staging == nullptr) return;
        const core::OutputPixels out{static_cast<uint8_t*>(staging->pixels), staging->pitch, staging->w,
                                     staging->h, core::kRgb888};
        rects = core::present_screen(g_screen, g_presenter, out, g_rects);
        for (int i = 0; i < rects; ++i) {
            SDL_Rect r = to_sdl(g_rects[i]);
            present_call_ok(kBlitSurface, SDL_BlitSurface(staging, &r, surface, &r));
        }
    }
    if (rects == 0) return;
    for (int i = 0; i < rects; ++i) g_sdl_rects[i] = to_sdl(g_rects[i]);
    // An update that failed leaves the window behind what the presenter
    // thinks it shows: the next present writes all of it.
    if (!present_call_ok(kUpdateWindowSurfaceRects,
                         SDL_UpdateWindowSurfaceRects(g_window, g_sdl_rects, rects))) {
        core::presenter_reset(g_presenter);
    }
}

}  // namespace sdl_backend
