// The window surface SDL keeps for a window without a renderer: the presenter
// writes the window's own pixel format, and only the changed rectangles are
// sent. Surfaces in a format the presenter cannot write (24 bits a pixel) get
// the picture through a staging surface, blitted in the rectangles that changed.
#include <cstdint>

#include "sdl/sdl_output.h"
#include "sdl/sdl_output_surface.h"
#include "sdl/sdl_present.h"

namespace sdl_backend {
namespace {

core::PixelFormat format_of(const SDL_PixelFormat* f) {
    return core::PixelFormat{f->BytesPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask};
}

SDL_Rect to_sdl(const core::Rect& r) { return SDL_Rect{r.x, r.y, r.width, r.height}; }

class WindowSurface final : public Output {
public:
    bool open(SDL_Window* window) {
        if (SDL_GetWindowSurface(window) == nullptr) return false;
        window_ = window;
        return true;
    }

    bool pixels(core::OutputPixels& out, bool& fresh) override {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!present_call_ok("SDL_GetWindowSurface", surface == nullptr ? -1 : 0)) return false;
        fresh = surface != surface_;
        surface_ = surface;
        const core::PixelFormat format = format_of(surface->format);
        if (core::format_supported(format)) {
            if (!present_call_ok("SDL_LockSurface", SDL_LockSurface(surface))) return false;
            locked_ = true;
            out = core::OutputPixels{static_cast<uint8_t*>(surface->pixels), surface->pitch, surface->w,
                                     surface->h, format};
            return true;
        }
        if (!staging_fits(fresh)) return false;
        out = core::OutputPixels{static_cast<uint8_t*>(staging_->pixels), staging_->pitch, staging_->w,
                                 staging_->h, core::kRgb888};
        return true;
    }

    bool update(const core::Rect* rects, int count) override {
        if (locked_) {
            SDL_UnlockSurface(surface_);
            locked_ = false;
        } else {
            for (int i = 0; i < count; ++i) {
                SDL_Rect r = to_sdl(rects[i]);
                present_call_ok("SDL_BlitSurface", SDL_BlitSurface(staging_, &r, surface_, &r));
            }
        }
        if (count == 0) return true;
        for (int i = 0; i < count; ++i) sdl_rects_[i] = to_sdl(rects[i]);
        // A failed update leaves the window behind what the presenter thinks it shows.
        return present_call_ok("SDL_UpdateWindowSurfaceRects",
                               SDL_UpdateWindowSurfaceRects(window_, sdl_rects_, count));
    }

    // SDL remakes the window surface at the new size when it is next asked for it.
    void resize() override {}

    void close() override {
        if (staging_ != nullptr) SDL_FreeSurface(staging_);
        *this = WindowSurface{};
    }

private:
    // The staging surface at the window surface's size; a new one is fresh.
    bool staging_fits(bool& fresh) {
        if (staging_ != nullptr && (staging_->w != surface_->w || staging_->h != surface_->h)) {
            SDL_FreeSurface(staging_);
            staging_ = nullptr;
        }
        if (staging_ != nullptr) return true;
        staging_ = SDL_CreateRGBSurfaceWithFormat(0, surface_->w, surface_->h, 32, SDL_PIXELFORMAT_RGB888);
        fresh = true;
        return present_call_ok("SDL_CreateRGBSurfaceWithFormat", staging_ == nullptr ? -1 : 0);
    }

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // the window surface of the last present
    SDL_Surface* staging_ = nullptr;
    bool locked_ = false;
    SDL_Rect sdl_rects_[core::kMaxRects] = {};
};

WindowSurface g_window_surface;

}  // namespace

Output* open_window_surface(SDL_Window* window) {
    return g_window_surface.open(window) ? &g_window_surface : nullptr;
}

}  // namespace sdl_backend
