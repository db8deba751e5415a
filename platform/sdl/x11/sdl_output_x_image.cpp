// X11 only: the program's own output for any visual it can write, the X image
// of platform/x11/x_image_output.h: shared with a local server and put without
// waiting for it, or drawn in bands on a window too large to keep an image of.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "sdl/sdl_output.h"
#include "sdl/sdl_present.h"
#include "sdl/sdl_syswm.h"
#include "sdl/x11/sdl_output_x_image.h"
#include "x11/x_image_output.h"

namespace sdl_backend {
namespace {

// The X window and its attributes behind an SDL window; false off X.
bool x_window_of(SDL_Window* window, Display*& display, Window& x_window, XWindowAttributes& attributes) {
    SDL_SysWMinfo info;
    if (!window_system_info(window, SDL_SYSWM_X11, info)) return false;
    display = info.info.x11.display;
    x_window = info.info.x11.window;
    return XGetWindowAttributes(display, x_window, &attributes) != 0;
}

// False, with the reason as SDL's error, for a visual that cannot show the sixteen colors.
bool attributes_usable(const XWindowAttributes& attributes) {
    char reason[160];
    if (x11::visual_usable(attributes.visual, attributes.depth, reason, sizeof reason)) return true;
    SDL_SetError("%s", reason);
    return false;
}

class OwnXImage final : public Output {
public:
    bool open(SDL_Window* window) {
        Display* display = nullptr;
        Window x_window = 0;
        XWindowAttributes attributes;
        if (!x_window_of(window, display, x_window, attributes) || !attributes_usable(attributes))
            return false;
        int width = 0, height = 0;
        SDL_GetWindowSize(window, &width, &height);
        if (!x11::x_image_output_open(image_, display, x_window, attributes.visual, attributes.depth, width,
                                      height)) {
            SDL_SetError("%s failed: %s", image_.failure.call, image_.failure.reason);
            return false;
        }
        window_ = window;
        fresh_ = true;
        return true;
    }

    bool pixels(core::OutputPixels& out, bool& fresh) override {
        if (!fits()) return false;
        fresh = fresh_;
        fresh_ = false;
        return x11::x_image_output_pixels(image_, out);
    }

    bool present(core::Screen& screen, core::Presenter& presenter) override {
        if (!fits()) return true;
        if (fresh_) core::presenter_reset(presenter);
        fresh_ = false;
        x11::x_image_output_present(image_, screen, presenter);
        return true;
    }

    bool update(const core::Rect* rects, int count) override {
        x11::x_image_output_put(image_, rects, count);
        return true;
    }

    void resize() override { fits(); }

    void close() override {
        x11::x_image_output_close(image_);
        *this = OwnXImage{};
    }

private:
    // An image of the window's size; a new one is fresh.
    bool fits() {
        int width = 0, height = 0;
        SDL_GetWindowSize(window_, &width, &height);
        if (width <= 0 || height <= 0) return false;
        if (image_.image != nullptr && image_.width == width && image_.height == height) return true;
        fresh_ = true;
        if (x11::x_image_output_resize(image_, width, height)) return true;
        present_failed(image_.failure.call, image_.failure.reason);
        return false;
    }

    SDL_Window* window_ = nullptr;
    x11::XImageOutput image_{};
    bool fresh_ = false;
};

OwnXImage g_x_image;

}  // namespace

bool x11_visual_usable(SDL_Window* window) {
    Display* display = nullptr;
    Window x_window = 0;
    XWindowAttributes attributes;
    return !x_window_of(window, display, x_window, attributes) || attributes_usable(attributes);
}

Output* open_x_image(SDL_Window* window) { return g_x_image.open(window) ? &g_x_image : nullptr; }

}  // namespace sdl_backend
