// The window: opening and sizing it, choosing how to present, and showing the
// screen through the palette at most once per display refresh. A hardware
// renderer scales a texture; without one the picture is scaled straight into
// the window surface, which costs less CPU than any software renderer.
#include <SDL.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/placement.h"
#include "core/scaler.h"
#include "sdl/sdl_backend.h"

namespace sdl_backend {
namespace {

// Room left above and below the window for the window manager's title bar and
// frame; side borders are thin enough to ignore.
constexpr int kDecorationHeight = 64;
constexpr int64_t kDefaultRefreshHz = 60;
constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER

SDL_Window* g_window = nullptr;
SDL_Renderer* g_renderer = nullptr;  // null: the window surface path
SDL_Texture* g_texture = nullptr;
// The converted picture for window surfaces the fast path cannot write: other
// pixel formats, or smaller than 640 x 480.
uint32_t g_staging[core::kScreenHeight][core::kScreenWidth];
SDL_Surface* g_staging_surface = nullptr;
SDL_Surface* g_surface = nullptr;  // the window surface of the last present
core::Shown g_shown{};             // the colors it shows the screen in

uint32_t g_shown_changes = 0;  // g_screen.changes at the last present
bool g_redraw = false;         // the window lost its contents
int64_t g_refresh_ns = 1'000'000'000 / kDefaultRefreshHz;
int64_t g_last_present_ns = 0;

void report_failure(const char* reason) {
    std::fprintf(stderr, "kavort: cannot open a window: %s\n", reason);
    std::fflush(stderr);
}

bool env_set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// SDL_VIDEODRIVER is SDL's own choice of driver: let SDL try it.
bool display_named() {
    return env_set("DISPLAY") || env_set("WAYLAND_DISPLAY") || env_set("SDL_VIDEODRIVER");
}

// Asks SDL only for the kind of display the environment names, so that one
// that does not answer is refused rather than replaced by another kind.
void choose_video_driver() {
    if (env_set("SDL_VIDEODRIVER")) return;
    const bool x11 = env_set("DISPLAY"), wayland = env_set("WAYLAND_DISPLAY");
    if (x11 != wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 ? "x11" : "wayland");
}

// When no display answers, SDL falls back to drivers that show nothing; they
// count only when SDL_VIDEODRIVER asks for them.
bool real_display_driver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    return requested != nullptr && SDL_strcasecmp(requested, driver) == 0;
}

// The largest whole multiple of 640 x 480 that fits the usable desktop.
int window_scale() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    return std::max(1, core::place_picture(usable.w, usable.h - kDecorationHeight).scale);
}

SDL_Window* create_window(int scale) {
    return SDL_CreateWindow("KAVORT", SDL_WINDOWPOS_CENTERED_DISPLAY(0), SDL_WINDOWPOS_CENTERED_DISPLAY(0),
                            core::kScreenWidth * scale, core::kScreenHeight * scale,
                            SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
}

// An OpenGL renderer may run on a software rasterizer (Mesa's llvmpipe under
// Xvfb, for one), which costs far more CPU than SDL's own software renderer.
bool renderer_is_hardware(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    if ((info.flags & SDL_RENDERER_ACCELERATED) == 0) return false;
    if (std::strcmp(info.name, "opengl") != 0 && std::strncmp(info.name, "opengles", 8) != 0) {
        return true;
    }
    using GetString = const unsigned char* (*)(unsigned);
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (get_string == nullptr || SDL_GL_GetCurrentContext() == nullptr) return false;
    const char* name = reinterpret_cast<const char*>(get_string(kGlRenderer));
    if (name == nullptr) return false;
    for (const char* soft : {"llvmpipe", "softpipe", "Software"}) {
        if (std::strstr(name, soft) != nullptr) return false;
    }
    return true;
}

// Hardware rendering on Linux goes through a DRM device or NVIDIA's own. With
// neither (VMs, containers, Xvfb on a server) trying OpenGL would only load a
// software rasterizer, which takes a tenth of a second to start.
bool gpu_device_present() {
    if (access("/dev/nvidiactl", F_OK) == 0) return true;
    DIR* dri = opendir("/dev/dri");
    if (dri == nullptr) return false;
    bool found = false;
    while (const dirent* entry = readdir(dri)) {
        if (std::strncmp(entry->d_name, "card", 4) == 0 || std::strncmp(entry->d_name, "renderD", 7) == 0) {
            found = true;
            break;
        }
    }
    closedir(dri);
    return found;
}

// A hardware renderer when there is one, otherwise no renderer: the window
// surface. SDL_RENDER_DRIVER, when set, is taken as it is.
bool create_window_and_renderer(int scale) {
    g_window = create_window(scale);
    if (g_window == nullptr) return false;
    const char* forced = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (forced != nullptr && *forced != '\0') {
        g_renderer = SDL_CreateRenderer(g_window, -1, 0);
        return g_renderer != nullptr;
    }
    if (gpu_device_present()) {
        g_renderer = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_ACCELERATED);
        if (g_renderer != nullptr && renderer_is_hardware(g_renderer)) return true;
        // Start again on a fresh window: the OpenGL attempt may have recreated it.
        if (g_renderer != nullptr) SDL_DestroyRenderer(g_renderer);
        SDL_DestroyWindow(g_window);
        g_renderer = nullptr;
        g_window = create_window(scale);
    }
    return g_window != nullptr && SDL_GetWindowSurface(g_window) != nullptr;
}

void destroy_all() {
    if (g_staging_surface != nullptr) SDL_FreeSurface(g_staging_surface);
    if (g_texture != nullptr) SDL_DestroyTexture(g_texture);
    if (g_renderer != nullptr) SDL_DestroyRenderer(g_renderer);
    if (g_window != nullptr) SDL_DestroyWindow(g_window);
    g_staging_surface = nullptr;
    g_surface = nullptr;
    g_texture = nullptr;
    g_renderer = nullptr;
    g_window = nullptr;
}

// Whole-number scaling when the window holds at least one full-size picture;
// below that SDL's integer scaling would crop, so scale down smoothly instead.
void update_scaling() {
    if (g_renderer == nullptr) return;  // the surface path places the picture at each present
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(g_renderer, &width, &height);
    const bool fits = width >= core::kScreenWidth && height >= core::kScreenHeight;
    SDL_RenderSetIntegerScale(g_renderer, fits ? SDL_TRUE : SDL_FALSE);
}

void update_refresh() {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(g_window);
    int64_t hz = kDefaultRefreshHz;
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        hz = mode.refresh_rate;
    }
    g_refresh_ns = 1'000'000'000 / hz;
}

bool window_shown() {
    return (SDL_GetWindowFlags(g_window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

bool picture_waiting() { return g_redraw || g_screen.changes != g_shown_changes; }

void present_with_renderer() {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(g_texture, nullptr, &pixels, &pitch) != 0) return;
    core::screen_to_rgb888(g_screen, static_cast<uint32_t*>(pixels),
                           pitch / static_cast<int>(sizeof(uint32_t)));
    core::screen_forget_changes(g_screen);
    SDL_UnlockTexture(g_texture);
    SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
    SDL_RenderClear(g_renderer);
    SDL_RenderCopy(g_renderer, g_texture, nullptr, nullptr);
    SDL_RenderPresent(g_renderer);
}

void present_to_surface() {
    SDL_Surface* surface = SDL_GetWindowSurface(g_window);
    if (surface == nullptr) return;
    const core::Placement place = core::place_picture(surface->w, surface->h);
    SDL_Rect rect{place.x, place.y, place.width, place.height};
    // A new surface, or one the window lost, is painted whole: black borders
    // and every pixel of the picture. Otherwise it still shows the last present.
    const bool whole = g_redraw || surface != g_surface;
    g_surface = surface;
    if (whole) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        g_shown.valid = false;
    }
    if (place.scale > 0 && surface->format->format == SDL_PIXELFORMAT_RGB888) {
        if (SDL_LockSurface(surface) != 0) return;
        auto* top = static_cast<uint8_t*>(surface->pixels) + place.y * surface->pitch;
        const core::Box box =
            core::screen_to_rgb888_scaled(g_screen, g_shown, reinterpret_cast<uint32_t*>(top) + place.x,
                                          surface->pitch / static_cast<int>(sizeof(uint32_t)), place.scale);
        SDL_UnlockSurface(surface);
        if (box.right < box.left) return;
        rect = SDL_Rect{place.x + box.left * place.scale, place.y + box.top * place.scale,
                        (box.right - box.left + 1) * place.scale, (box.bottom - box.top + 1) * place.scale};
    } else {
        g_shown.valid = false;
        core::screen_to_rgb888(g_screen, &g_staging[0][0], core::kScreenWidth);
        core::screen_forget_changes(g_screen);
        SDL_BlitScaled(g_staging_surface, nullptr, surface, &rect);
    }
    if (whole) {
        SDL_UpdateWindowSurface(g_window);
    } else {
        SDL_UpdateWindowSurfaceRects(g_window, &rect, 1);
    }
}

void present(int64_t now_ns) {
    if (g_renderer != nullptr) {
        present_with_renderer();
    } else {
        present_to_surface();
    }
    g_shown_changes = g_screen.changes;
    g_redraw = false;
    g_last_present_ns = now_ns;
}

// Video is the only part of SDL in use: once it is gone, SDL_Quit also closes
// what video brought up besides (the D-Bus connection, for one).
void shut_down_sdl() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

bool make_window() {
    if (!create_window_and_renderer(window_scale())) return false;
    if (g_renderer == nullptr) {
        g_staging_surface = SDL_CreateRGBSurfaceWithFormatFrom(
            g_staging, core::kScreenWidth, core::kScreenHeight, 32,
            core::kScreenWidth * static_cast<int>(sizeof(uint32_t)), SDL_PIXELFORMAT_RGB888);
        return g_staging_surface != nullptr;
    }
    if (SDL_RenderSetLogicalSize(g_renderer, core::kScreenWidth, core::kScreenHeight) != 0) {
        return false;
    }
    g_texture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                  core::kScreenWidth, core::kScreenHeight);
    return g_texture != nullptr;
}

}  // namespace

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
    choose_video_driver();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        report_failure(SDL_GetError());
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
    update_scaling();
    update_refresh();
    SDL_ShowWindow(g_window);
    SDL_StartTextInput();
    g_redraw = true;
    g_last_present_ns = elapsed_ns() - g_refresh_ns;
    return true;
}

void video_close() {
    if (g_window == nullptr) return;
    SDL_StopTextInput();
    destroy_all();
    shut_down_sdl();
}

bool video_active() { return g_window != nullptr; }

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

void video_window_changed() {
    if (g_window == nullptr) return;
    update_scaling();
    update_refresh();
    g_redraw = true;
}

void video_toggle_fullscreen() {
    if (g_window == nullptr) return;
    const bool full = (SDL_GetWindowFlags(g_window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(g_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    video_window_changed();
}

}  // namespace sdl_backend
