// X11 only: a window surface of the program's own for visuals whose depth SDL
// cannot name (30 bits in 32), written through an XImage.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <cstdlib>

#include "sdl/sdl_backend.h"

namespace {

struct OwnSurface {
    SDL_Window* sdl_window = nullptr;
    Display* dpy = nullptr;
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
};
OwnSurface g_own;

void free_image() {
    if (g_own.image != nullptr) XDestroyImage(g_own.image);  // frees its pixels too
    g_own.image = nullptr;
}

}  // namespace

namespace sdl_backend {

bool x11_visual_usable(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) return true;
    const Visual* v = attributes.visual;
    // SDL gives a DirectColor window a colormap that maps each level to itself.
    // Fewer than 15 bits cannot show the sixteen colors as they are.
    if (v == nullptr || (v->c_class != TrueColor && v->c_class != DirectColor) || attributes.depth < 15) {
        SDL_SetError(
            "the X screen has %d bits a pixel%s: 16 colors need a TrueColor visual of 15 bits or more",
            attributes.depth, v != nullptr && v->c_class == PseudoColor ? " (a palette)" : "");
        return false;
    }
    return true;
}

bool x11_own_surface_open(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    if (!x11_visual_usable(window)) return false;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) return false;
    g_own.sdl_window = window;
    g_own.dpy = info.info.x11.display;
    g_own.window = info.info.x11.window;
    g_own.visual = attributes.visual;
    g_own.depth = attributes.depth;
    g_own.gc = XCreateGC(g_own.dpy, g_own.window, 0, nullptr);
    return g_own.gc != nullptr;
}

bool x11_own_surface_active() { return g_own.gc != nullptr; }

bool x11_own_surface_pixels(core::OutputPixels& out) {
    if (g_own.gc == nullptr) return false;
    int width = 0, height = 0;
    SDL_GetWindowSize(g_own.sdl_window, &width, &height);
    if (width <= 0 || height <= 0) return false;
    if (g_own.image == nullptr || g_own.image->width != width || g_own.image->height != height) {
        free_image();
        g_own.image =
            XCreateImage(g_own.dpy, g_own.visual, static_cast<unsigned>(g_own.depth), ZPixmap, 0, nullptr,
                         static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
        if (g_own.image == nullptr) return false;
        // The presenter writes in the machine's byte order; Xlib swaps if the server wants the other.
        g_own.image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
        g_own.image->data = static_cast<char*>(
            std::calloc(static_cast<size_t>(g_own.image->bytes_per_line), static_cast<size_t>(height)));
        if (g_own.image->data == nullptr) {
            free_image();
            return false;
        }
    }
    out = core::OutputPixels{
        reinterpret_cast<uint8_t*>(g_own.image->data),
        g_own.image->bytes_per_line,
        width,
        height,
        {g_own.image->bits_per_pixel / 8, static_cast<uint32_t>(g_own.visual->red_mask),
         static_cast<uint32_t>(g_own.visual->green_mask), static_cast<uint32_t>(g_own.visual->blue_mask), 0}};
    return true;
}

void x11_own_surface_update(const core::Rect* rects, int count) {
    if (g_own.image == nullptr) return;
    for (int i = 0; i < count; ++i) {
        const core::Rect& r = rects[i];
        XPutImage(g_own.dpy, g_own.window, g_own.gc, g_own.image, r.x, r.y, r.x, r.y,
                  static_cast<unsigned>(r.width), static_cast<unsigned>(r.height));
    }
    XFlush(g_own.dpy);
}

void x11_own_surface_close() {
    free_image();
    if (g_own.gc != nullptr) XFreeGC(g_own.dpy, g_own.gc);
    g_own = OwnSurface{};
}

}  // namespace sdl_backend
