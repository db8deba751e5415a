// The window: opening it at the largest whole multiple of 640 x 480 that fits
// the desktop (or the largest 4:3 size, on a desktop smaller than the
// picture), closing it, and the changes the window manager or Alt+Enter make.
#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "core/placement.h"
#include "core/screen.h"
#include "sdl/sdl_backend.h"
#include "sdl/sdl_video.h"

namespace sdl_backend {

SDL_Window* g_window = nullptr;
SDL_Renderer* g_renderer = nullptr;

namespace {

// Room left above and below the window for the window manager's title bar and
// frame; side borders are thin enough to ignore.
constexpr int kDecorationHeight = 64;

void report_failure(const char* reason) {
    if (reason == nullptr || *reason == '\0') reason = "SDL gave no reason";
    std::fprintf(stderr, "kavort: cannot open a window: %s\n", reason);
    std::fflush(stderr);
}

// SDL says only "x11 not available" when the X display does not answer: name
// the display instead.
void report_init_failure() {
    const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    char reason[256];
    if (driver != nullptr && SDL_strcasecmp(driver, "x11") == 0 &&
        x11_display_unreachable(reason, sizeof reason)) {
        report_failure(reason);
    } else {
        report_failure(SDL_GetError());
    }
}

struct WindowSize {
    int width, height;
};

// The largest whole multiple of 640 x 480 that fits the usable desktop; on a
// desktop smaller than the picture, the largest 4:3 size that fits.
WindowSize window_size(int display) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return {core::kScreenWidth, core::kScreenHeight};
    const int height = usable.h - kDecorationHeight;
    const int scale = std::min(usable.w / core::kScreenWidth, height / core::kScreenHeight);
    if (scale >= 1) return {core::kScreenWidth * scale, core::kScreenHeight * scale};
    const core::Placement fit = core::place_picture(usable.w, std::max(height, usable.h / 2));
    return {std::max(fit.width, 4), std::max(fit.height, 3)};
}

void destroy_all() {
    surface_path_close();
    renderer_path_close();
    if (g_renderer != nullptr) SDL_DestroyRenderer(g_renderer);
    if (g_window != nullptr) SDL_DestroyWindow(g_window);
    g_renderer = nullptr;
    g_window = nullptr;
}

// Video is the only part of SDL in use: once it is gone, SDL_Quit also closes
// what video brought up besides (the D-Bus connection, for one).
void shut_down_sdl() {
    gl_probe_hardware();  // the probe's answer, if still unread, is not needed
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

bool make_window() {
    if (!create_window_and_renderer(0)) return false;
    return g_renderer == nullptr ? surface_path_open() : renderer_path_open();
}

}  // namespace

SDL_Window* create_window(int display) {
    const WindowSize size = window_size(display);
    return SDL_CreateWindow("KAVORT", SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                            SDL_WINDOWPOS_CENTERED_DISPLAY(display), size.width, size.height,
                            SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
}

bool video_open() {
    if (g_window != nullptr) return true;
    if (!display_named()) {
        report_failure("no X or Wayland display (DISPLAY and WAYLAND_DISPLAY are not set)");
        return false;
    }
    // The program installs no signal handlers, so neither may SDL.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The window surface straight to the display, not through an OpenGL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    install_x_error_filter();
    x11_prefer_named_screen();
    choose_video_driver();
    // Before the probe starts, so that its SDL opens no input method either.
    compose_before_video();
    if (!render_driver_named()) gl_probe_start();
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    compose_after_video();
    if (!started) {
        report_init_failure();
        shut_down_sdl();
        return false;
    }
    if (!real_display_driver()) {
        report_failure("no X or Wayland display could be reached");
        shut_down_sdl();
        return false;
    }
    if (!make_window()) {
        report_failure(SDL_GetError());
        destroy_all();
        shut_down_sdl();
        return false;
    }
    watch_x11_window(g_window);
    set_window_icon(g_window);
    video_window_changed();
    SDL_ShowWindow(g_window);
    SDL_StartTextInput();
    pacing_present_due_now();
    return true;
}

void video_close() {
    if (g_window == nullptr) return;
    x11_end_if_window_gone();
    SDL_StopTextInput();
    compose_close();
    destroy_all();
    shut_down_sdl();
}

bool video_active() { return g_window != nullptr; }

void video_window_changed() {
    if (g_window == nullptr) return;
    if (g_renderer != nullptr) renderer_path_window_changed();
    pacing_window_changed();
}

void video_toggle_fullscreen() {
    if (g_window == nullptr) return;
    const bool full = (SDL_GetWindowFlags(g_window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(g_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    video_window_changed();
}

}  // namespace sdl_backend
