// X11 only: a window surface of the program's own for visuals whose depth SDL
// cannot name (30 bits in 32), an XImage of the window's size
// (platform/x11/x_image_output.h).
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "sdl/sdl_backend.h"
#include "x11/x_image_output.h"

namespace {

// Borrowed, not owned: closing the surface only forgets it and leaves the window standing.
SDL_Window* g_image_window = nullptr;
x11::XImageOutput g_image{};

}  // namespace

namespace sdl_backend {

// True also covers what cannot be judged: another driver, or attributes that cannot be read. Only
// a refused visual gives false, with the reason left for SDL_GetError.
bool x11_visual_usable(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo fails unless the version is filled in first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) return true;
    char reason[160];
    if (x11::visual_usable(attributes.visual, attributes.depth, reason, sizeof reason)) return true;
    SDL_SetError("%s", reason);
    return false;
}

bool x11_own_surface_open(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    if (!x11_visual_usable(window)) return false;
    XWindowAttributes attributes;
    // Unlike in x11_visual_usable, a failed query ends it here: the image needs the visual and
    // depth.
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) return false;
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    if (!x11::x_image_output_open(g_image, info.info.x11.display, info.info.x11.window, attributes.visual,
                                  attributes.depth, width, height)) {
        return false;
    }
    g_image_window = window;
    return true;
}

// The graphics context doubles as the open flag; g_image starts zeroed, so this is false before
// the first open.
bool x11_own_surface_active() { return g_image.gc != nullptr; }

bool x11_own_surface_pixels(core::OutputPixels& out) {
    if (g_image.gc == nullptr) return false;
    int width = 0, height = 0;
    SDL_GetWindowSize(g_image_window, &width, &height);
    if (width <= 0 || height <= 0) return false;
    // The size is read anew on each call, so the image follows a resized window; the resize must
    // come before the pixels are handed out.
    return x11::x_image_output_resize(g_image, width, height) && x11::x_image_output_pixels(g_image, out);
}

void x11_own_surface_update(const core::Rect* rects, int count) {
    x11::x_image_output_put(g_image, rects, count);
}

void x11_own_surface_close() {
    x11::x_image_output_close(g_image);
    g_image_window = nullptr;
}

}  // namespace sdl_backend
