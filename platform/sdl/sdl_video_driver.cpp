// The choice of SDL's video driver: only the kind of display the environment
// names, and never a driver that shows nothing unless it was asked for.
#include <cstdlib>
#include <cstring>

#include "sdl/sdl_video_driver.h"

#include <SDL.h>

#include "sdl/wayland/sdl_wayland_display.h"

namespace sdl_backend {
namespace {

bool shows_nothing(const char* driver) {
    return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

}  // namespace

bool env_set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// SDL_VIDEODRIVER is SDL's own choice of driver: let SDL try it.
bool display_named() { return env_set("DISPLAY") || wayland_display_named() || env_set("SDL_VIDEODRIVER"); }

// Asks SDL only for the kind of display the environment names, so that one
// that does not answer is refused rather than replaced by another kind.
void choose_video_driver() {
    if (env_set("SDL_VIDEODRIVER")) return;
    const bool x11 = env_set("DISPLAY"), wayland = wayland_display_named();
    if (x11 != wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 ? "x11" : "wayland");
}

bool wayland_driver_chosen() {
    const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return driver != nullptr && SDL_strcasecmp(driver, "wayland") == 0;
}

// When no display answers, SDL falls back to drivers that show nothing; they
// count only when SDL_VIDEODRIVER asks for them.
bool real_display_driver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    if (!shows_nothing(driver)) return true;
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    return requested != nullptr && SDL_strcasecmp(requested, driver) == 0;
}

bool video_events_wake() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && !shows_nothing(driver);
}

}  // namespace sdl_backend
