// Presents through a renderer: the screen goes through the palette into a
// streaming texture, and the renderer scales it into the window.
#include "core/screen.h"
#include "sdl/sdl_backend.h"
#include "sdl/sdl_video.h"

namespace sdl_backend {
namespace {

SDL_Texture* g_texture = nullptr;

}  // namespace

bool renderer_path_open() {
    if (SDL_RenderSetLogicalSize(g_renderer, core::kScreenWidth, core::kScreenHeight) != 0) {
        return false;
    }
    g_texture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                  core::kScreenWidth, core::kScreenHeight);
    return g_texture != nullptr;
}

void renderer_path_close() {
    if (g_texture != nullptr) SDL_DestroyTexture(g_texture);
    g_texture = nullptr;
}

// Whole-number scaling when the window holds at least one full-size picture;
// below that SDL's integer scaling would crop, so scale down smoothly instead.
void renderer_path_window_changed() {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(g_renderer, &width, &height);
    const bool fits = width >= core::kScreenWidth && height >= core::kScreenHeight;
    SDL_RenderSetIntegerScale(g_renderer, fits ? SDL_TRUE : SDL_FALSE);
}

void present_with_renderer() {
    void* pixels = nullptr;
    int pitch = 0;
    if (!present_call_ok(kLockTexture, SDL_LockTexture(g_texture, nullptr, &pixels, &pitch))) return;
    core::screen_to_rgb888(g_screen, static_cast<uint32_t*>(pixels),
                           pitch / static_cast<int>(sizeof(uint32_t)));
    core::screen_forget_changes(g_screen);
    SDL_UnlockTexture(g_texture);
    present_call_ok(kSetRenderDrawColor, SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255));
    present_call_ok(kRenderClear, SDL_RenderClear(g_renderer));
    present_call_ok(kRenderCopy, SDL_RenderCopy(g_renderer, g_texture, nullptr, nullptr));
    SDL_RenderPresent(g_renderer);  // returns nothing in SDL2
}

}  // namespace sdl_backend
