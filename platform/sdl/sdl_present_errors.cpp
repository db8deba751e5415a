// Failures of the SDL calls of a present. A present that fails leaves the
// window as it was; without a word the program would look frozen. So the first
// failure of each call is reported once on standard error, and the program
// goes on: the next present tries again.
#include <SDL.h>

#include <cstdio>

#include "sdl/sdl_video.h"

namespace sdl_backend {
namespace {

constexpr const char* kCallNames[kPresentCallCount] = {
    "SDL_LockTexture",      "SDL_SetRenderDrawColor", "SDL_RenderClear", "SDL_RenderCopy",
    "SDL_GetWindowSurface", "SDL_LockSurface",        "SDL_BlitSurface", "SDL_UpdateWindowSurfaceRects",
};

bool g_reported[kPresentCallCount] = {};

}  // namespace

bool present_call_ok(PresentCall call, int result) {
    if (result == 0) return true;
    if (!g_reported[call]) {
        g_reported[call] = true;
        std::fprintf(stderr, "kavort: cannot show the picture: %s failed: %s\n", kCallNames[call],
                     SDL_GetError());
        std::fflush(stderr);
    }
    return false;
}

}  // namespace sdl_backend
