// A renderer's output: the presenter writes the picture at the renderer's
// output size into a streaming texture, which the renderer copies one to one,
// so this output shows the same pixels as the window surface.
#include "sdl/sdl_output_renderer.h"

#include <SDL.h>

#include "sdl/sdl_gpu_probe.h"
#include "sdl/sdl_output.h"
#include "sdl/sdl_present.h"

namespace sdl_backend {
namespace {

class RendererTexture final : public Output {
public:
    bool open(SDL_Window* window, bool hardware) {
        renderer_ = SDL_CreateRenderer(window, -1, hardware ? SDL_RENDERER_ACCELERATED : 0);
        if (renderer_ == nullptr) return false;
        const char* failed = nullptr;
        if ((hardware && !renderer_is_hardware(renderer_)) || !texture_fits(failed)) {
            close();
            return false;
        }
        return true;
    }

    bool pixels(core::OutputPixels& out, bool& fresh) override {
        if (!texture_fits_or_report()) return false;
        fresh = fresh_;
        fresh_ = false;
        void* pixels = nullptr;
        int pitch = 0, width = 0, height = 0;
        SDL_QueryTexture(texture_, nullptr, nullptr, &width, &height);
        if (!present_call_ok("SDL_LockTexture", SDL_LockTexture(texture_, nullptr, &pixels, &pitch)))
            return false;
        out = core::OutputPixels{static_cast<uint8_t*>(pixels), pitch, width, height, core::kRgb888};
        return true;
    }

    bool update(const core::Rect*, int count) override {
        SDL_UnlockTexture(texture_);
        if (count == 0) return true;
        // A renderer's back buffer is undefined after each present: it is
        // cleared and the whole texture copied every time the picture changed.
        present_call_ok("SDL_SetRenderDrawColor", SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255));
        present_call_ok("SDL_RenderClear", SDL_RenderClear(renderer_));
        present_call_ok("SDL_RenderCopy", SDL_RenderCopy(renderer_, texture_, nullptr, nullptr));
        SDL_RenderPresent(renderer_);  // returns nothing in SDL2
        return true;
    }

    void resize() override { texture_fits_or_report(); }

    void close() override {
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        *this = RendererTexture{};
    }

private:
    // A texture of the renderer's output size; a new one is fresh. False with
    // the SDL call that failed in `failed`, or null when the window has no pixels.
    bool texture_fits(const char*& failed) {
        int width = 0, height = 0, texture_width = -1, texture_height = -1;
        if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) {
            failed = "SDL_GetRendererOutputSize";
            return false;
        }
        if (width <= 0 || height <= 0) return false;
        if (texture_ != nullptr)
            SDL_QueryTexture(texture_, nullptr, nullptr, &texture_width, &texture_height);
        if (texture_width == width && texture_height == height) return true;
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        texture_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
        fresh_ = true;
        if (texture_ == nullptr) failed = "SDL_CreateTexture";
        return texture_ != nullptr;
    }

    // While there is no texture, each present tries again.
    bool texture_fits_or_report() {
        const char* failed = nullptr;
        if (texture_fits(failed)) return true;
        if (failed != nullptr) present_failed(failed, SDL_GetError());
        return false;
    }

    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    bool fresh_ = false;
};

RendererTexture g_renderer_texture;

}  // namespace

Output* open_renderer_texture(SDL_Window* window, bool hardware) {
    return g_renderer_texture.open(window, hardware) ? &g_renderer_texture : nullptr;
}

}  // namespace sdl_backend
