// Presents: when the window shows the screen, how, and what is said when it
// cannot.
//
// When: once something changed (or the window lost its contents), at most
// once per display refresh, and never while the window is hidden or minimised.
//
// How, whatever the output: the core's presenter writes the picture at the
// output's size into its pixels, in its format, only where it changed, and the
// output shows the rectangles written. An output that runs the presenter
// itself (the X image, which may keep no pixels of the window's size) is
// handed the screen instead.
//
// A present that fails leaves the window as it was; without a word the
// program would look frozen. So the first failure of each call is reported
// once on standard error, and the program goes on: the next present tries
// again.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "core/output.h"
#include "core/screen.h"
#include "sdl/sdl_backend.h"
#include "sdl/sdl_output.h"
#include "sdl/sdl_pacing.h"
#include "sdl/sdl_present.h"
#include "sdl/sdl_window.h"

namespace sdl_backend {
namespace {

// What the output shows, and whether the window lost its contents.
core::Presenter g_presenter;
core::Rect g_rects[core::kMaxRects];

int64_t g_refresh_ns = kNsPerSecond / kDefaultRefreshHz;
int64_t g_last_present_ns = 0;
bool g_presented = false;  // the window has shown a picture

// The calls reported so far; far more room than there are calls to fail.
constexpr int kMaxReported = 32;
const char* g_reported[kMaxReported] = {};
int g_reported_count = 0;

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
bool picture_waiting() { return core::present_due(g_screen, g_presenter) || present_pending(); }

// Pixels new to the presenter are written whole.
void show_picture() {
    if (g_output != nullptr && g_output->present(g_screen, g_presenter)) return;
    core::OutputPixels out{};
    bool fresh = false;
    if (g_output == nullptr || !g_output->pixels(out, fresh)) {
        core::present_missed(g_screen, g_presenter, false);
        return;
    }
    if (fresh) core::presenter_reset(g_presenter);
    const int count = core::present_screen(g_screen, g_presenter, out, g_rects);
    if (!g_output->update(g_rects, count)) core::present_missed(g_screen, g_presenter, true);
}

void present(int64_t now_ns) {
    show_picture();
    g_last_present_ns = now_ns;
    g_presented = true;
}

bool reported_before(const char* call) {
    for (int i = 0; i < g_reported_count; ++i) {
        if (std::strcmp(g_reported[i], call) == 0) return true;
    }
    if (g_reported_count < kMaxReported) g_reported[g_reported_count++] = call;
    return false;
}

}  // namespace

bool present_pending() { return g_output != nullptr && g_output->pending(); }

void pacing_window_changed() {
    update_refresh();
    core::presenter_reset(g_presenter);
}

void pacing_present_due_now() {
    core::presenter_reset(g_presenter);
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

SDL_Window* video_shown_window() { return g_presented ? g_window : nullptr; }

void present_failed(const char* call, const char* reason) {
    if (reported_before(call)) return;
    std::fprintf(stderr, "kavort: cannot show the picture: %s failed: %s\n", call, reason);
    std::fflush(stderr);
}

bool present_call_ok(const char* call, int result) {
    if (result == 0) return true;
    present_failed(call, SDL_GetError());
    return false;
}

}  // namespace sdl_backend

// The window lost its contents: exposed, restored, resized.
void backend::video_redraw_needed() { core::presenter_reset(sdl_backend::g_presenter); }
