// Presents straight into the window surface, without a renderer: the picture
// is placed and scaled there by the core, and only the changed parts of the
// window are updated.
#include <cstdint>

#include "core/placement.h"
#include "core/scaler.h"
#include "core/screen.h"
#include "sdl/sdl_backend.h"
#include "sdl/sdl_video.h"

namespace sdl_backend {
namespace {

// The converted picture for window surfaces the fast path cannot write: other
// pixel formats, or smaller than 640 x 480.
uint32_t g_staging[core::kScreenHeight][core::kScreenWidth];
SDL_Surface* g_staging_surface = nullptr;
SDL_Surface* g_surface = nullptr;  // the window surface of the last present
core::Shown g_shown{};             // the colors it shows the screen in

}  // namespace

bool surface_path_open() {
    g_staging_surface = SDL_CreateRGBSurfaceWithFormatFrom(
        g_staging, core::kScreenWidth, core::kScreenHeight, 32,
        core::kScreenWidth * static_cast<int>(sizeof(uint32_t)), SDL_PIXELFORMAT_RGB888);
    return g_staging_surface != nullptr;
}

void surface_path_close() {
    if (g_staging_surface != nullptr) SDL_FreeSurface(g_staging_surface);
    g_staging_surface = nullptr;
    g_surface = nullptr;
}

void present_to_surface(bool redraw) {
    SDL_Surface* surface = SDL_GetWindowSurface(g_window);
    if (!present_call_ok(kGetWindowSurface, surface == nullptr ? -1 : 0)) return;
    const core::Placement place = core::place_picture(surface->w, surface->h);
    SDL_Rect rect{place.x, place.y, place.width, place.height};
    // A new surface, or one the window lost, is painted whole: black borders
    // and every pixel of the picture. Otherwise it still shows the last present.
    const bool whole = redraw || surface != g_surface;
    g_surface = surface;
    if (whole) {
        present_call_ok(kFillRect, SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0)));
        g_shown.valid = false;
    }
    if (place.scale > 0 && surface->format->format == SDL_PIXELFORMAT_RGB888) {
        if (!present_call_ok(kLockSurface, SDL_LockSurface(surface))) return;
        auto* top = static_cast<uint8_t*>(surface->pixels) + place.y * surface->pitch;
        const core::Box box =
            core::screen_to_rgb888_scaled(g_screen, g_shown, reinterpret_cast<uint32_t*>(top) + place.x,
                                          surface->pitch / static_cast<int>(sizeof(uint32_t)), place.scale);
        SDL_UnlockSurface(surface);
        if (box.right < box.left) return;
        rect = SDL_Rect{place.x + box.left * place.scale, place.y + box.top * place.scale,
                        (box.right - box.left + 1) * place.scale, (box.bottom - box.top + 1) * place.scale};
    } else {
        g_shown.valid = false;
        core::screen_to_rgb888(g_screen, &g_staging[0][0], core::kScreenWidth);
        core::screen_forget_changes(g_screen);
        present_call_ok(kBlitScaled, SDL_BlitScaled(g_staging_surface, nullptr, surface, &rect));
    }
    if (whole) {
        present_call_ok(kUpdateWindowSurface, SDL_UpdateWindowSurface(g_window));
    } else {
        present_call_ok(kUpdateWindowSurfaceRects, SDL_UpdateWindowSurfaceRects(g_window, &rect, 1));
    }
}

}  // namespace sdl_backend
