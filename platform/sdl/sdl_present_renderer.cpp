// Presents through a renderer: the core's presenter writes the picture at the
// window's size into a streaming texture, which the renderer copies one to
// one, so this path shows the same pixels as the window surface.
#include "core/output.h"
#include "core/screen.h"
#include "sdl/sdl_backend.h"
#include "sdl/sdl_video.h"

namespace sdl_backend {
namespace {

SDL_Texture* g_texture = nullptr;
core::Presenter g_presenter;  // what the texture shows
core::Rect g_rects[core::kMaxRects];

// A texture the renderer's output size; a new one is written whole.
bool texture_fits() {
    int width = 0, height = 0, texture_width = -1, texture_height = -1;
    if (SDL_GetRendererOutputSize(g_renderer, &width, &height) != 0 || width <= 0 || height <= 0)
        return false;
    if (g_texture != nullptr) SDL_QueryTexture(g_texture, nullptr, nullptr, &texture_width, &texture_height);
    if (texture_width == width && texture_height == height) return true;
    if (g_texture != nullptr) SDL_DestroyTexture(g_texture);
    g_texture =
        SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
    core::presenter_reset(g_presenter);
    return g_texture != nullptr;
}

}  // namespace

bool renderer_path_open() {
    core::presenter_reset(g_presenter);
    return texture_fits();
}

void renderer_path_close() {
    if (g_texture != nullptr) SDL_DestroyTexture(g_texture);
    g_texture = nullptr;
}

void renderer_path_window_changed() { texture_fits(); }

void present_with_renderer(bool redraw) {
    if (!texture_fits()) return;
    if (redraw) core::presenter_reset(g_presenter);
    void* pixels = nullptr;
    int pitch = 0, width = 0, height = 0;
    SDL_QueryTexture(g_texture, nullptr, nullptr, &width, &height);
    if (!present_call_ok(kLockTexture, SDL_LockTexture(g_texture, nullptr, &pixels, &pitch))) return;
    const core::OutputPixels out{static_cast<uint8_t*>(pixels), pitch, width, height, core::kRgb888};
    const int rects = core::present_screen(g_screen, g_presenter, out, g_rects);
    SDL_UnlockTexture(g_texture);
    if (rects == 0 && !redraw) return;
    // A renderer's back buffer is undefined after each present: it is cleared
    // and the whole texture copied every time the picture changed.
    present_call_ok(kSetRenderDrawColor, SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255));
    present_call_ok(kRenderClear, SDL_RenderClear(g_renderer));
    present_call_ok(kRenderCopy, SDL_RenderCopy(g_renderer, g_texture, nullptr, nullptr));
    SDL_RenderPresent(g_renderer);  // returns nothing in SDL2
}

}  // namespace sdl_backend
