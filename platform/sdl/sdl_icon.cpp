// The window's own icon: the program's picture, as the packaged icons show it
// (packaging/icons/), compiled in by kavort_icongen. SDL puts it on the window
// for the window manager (_NET_WM_ICON on X11).
#include <SDL.h>

#include "sdl/sdl_icon.h"

namespace sdl_backend {

extern const int kIconWidth;
extern const int kIconHeight;
extern const uint32_t kIconArgb[];

void set_window_icon(SDL_Window* window) {
    // SDL copies the pixels; the surface only lends them.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(kIconArgb), kIconWidth, kIconHeight, 32,
        kIconWidth * static_cast<int>(sizeof(uint32_t)), SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr) return;  // the window manager's own icon then
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace sdl_backend
