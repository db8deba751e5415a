// When the window shows the screen: once something changed (or the window
// lost its contents), at most once per display refresh, and never while the
// window is hidden or minimised.
#include "core/screen.h"
#include "sdl/sdl_backend.h"
#include "sdl/sdl_pacing.h"
#include "sdl/sdl_video.h"

namespace sdl_backend {
namespace {

uint32_t g_shown_changes = 0;  // g_screen.changes at the last present
bool g_redraw = false;         // the window lost its contents
int64_t g_refresh_ns = kNsPerSecond / kDefaultRefreshHz;
int64_t g_last_present_ns = 0;
bool g_presented = false;  // the window has shown a picture

void update_refresh() {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(g_window);
    int64_t hz = kDefaultRefreshHz;
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        hz = mode.refresh_rate;
    }
    g_refresh_ns = kNsPerSecond / hz;
}

bool window_shown() {
    return (SDL_GetWindowFlags(g_window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

// Changes the output could not show yet keep presents due, a refresh apart,
// until it shows them.
bool picture_waiting() { return g_redraw || g_screen.changes != g_shown_changes || present_pending(); }

void present(int64_t now_ns) {
    present_picture(g_redraw);
    g_shown_changes = g_screen.changes;
    g_redraw = false;
    g_last_present_ns = now_ns;
    g_presented = true;
}

}  // namespace

void pacing_window_changed() {
    update_refresh();
    g_redraw = true;
}

void pacing_present_due_now() {
    g_redraw = true;
    g_presented = false;
    g_last_present_ns = elapsed_ns() - g_refresh_ns;
}

void video_present_if_due() {
    if (g_window == nullptr || !picture_waiting() || !window_shown()) return;
    const int64_t now = elapsed_ns();
    if (now - g_last_present_ns >= g_refresh_ns) present(now);
}

int64_t video_present_deadline() {
    if (g_window == nullptr || !picture_waiting() || !window_shown()) return kNever;
    return g_last_present_ns + g_refresh_ns;
}

void video_redraw_needed() { g_redraw = true; }

SDL_Window* video_shown_window() { return g_presented ? g_window : nullptr; }

}  // namespace sdl_backend
