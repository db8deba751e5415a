// The window: opening it at the largest whole multiple of 640 x 480 that fits
// the desktop's work area with the window manager's frame (or the largest 4:3
// size, on a desktop smaller than the picture), in the middle of it, with the
// output its picture goes to; closing both, and the changes the window manager
// or Alt+Enter make. Full screen holds off the screen saver and hides the
// pointer while it rests.
#include <SDL.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/placement.h"
#include "core/screen.h"
#include "sdl/sdl_backend.h"
#include "sdl/sdl_gpu_probe.h"
#include "sdl/sdl_icon.h"
#include "sdl/sdl_output.h"
#include "sdl/sdl_output_choice.h"
#include "sdl/sdl_output_renderer.h"
#include "sdl/sdl_present.h"
#include "sdl/sdl_video_driver.h"
#include "sdl/sdl_window.h"
#include "sdl/wayland/sdl_wayland_display.h"
#include "sdl/x11/sdl_compose.h"
#include "sdl/x11/sdl_x11.h"
#include "sdl/x11/sdl_x11_desktop.h"

namespace sdl_backend {

SDL_Window* g_window = nullptr;
Output* g_output = nullptr;

namespace {

// Where the desktop does not say how much room a frame takes (Wayland, a
// window manager that does not tell): room for a title bar and a panel.
constexpr Frame kUnknownFrame{0, 0, 48, 16};
constexpr int kMinimumWidth = core::kMinimumWindowWidth, kMinimumHeight = core::kMinimumWindowHeight;
// How long the pointer rests in full screen before it is hidden.
constexpr int64_t kPointerRestNs = 2'500'000'000;

// Full screen as the window is really in it, and the pointer in it.
bool g_fullscreen = false;
int64_t g_pointer_hide_ns = kNever;
int g_pointer_x = 0, g_pointer_y = 0;  // where it was when last hidden

void report_failure(const char* reason) {
    if (reason == nullptr || *reason == '\0') reason = "SDL gave no reason";
    std::fprintf(stderr, "kavort: cannot open a window: %s\n", reason);
    std::fflush(stderr);
}

// SDL opens two X connections, and says only "x11 not available" when the
// second cannot be had: the cause, when open files are at their limit.
bool descriptors_exhausted(const char* failure, char* reason, size_t size) {
    const int first = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int second = first >= 0 ? open("/dev/null", O_RDONLY | O_CLOEXEC) : -1;
    const int error = errno;
    if (first >= 0) close(first);
    if (second >= 0) close(second);
    if (second >= 0 || (error != EMFILE && error != ENFILE)) return false;
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    std::snprintf(reason, size, "%s: %s (at most %llu files may be open)", failure, std::strerror(error),
                  static_cast<unsigned long long>(limit.rlim_cur));
    return true;
}

// SDL says only "x11 not available" when the X display does not answer: name
// the display instead, or the open files at their limit.
void report_init_failure() {
    const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    char reason[256];
    if (driver != nullptr && SDL_strcasecmp(driver, "x11") == 0 &&
        x11_display_unreachable(reason, sizeof reason)) {
        report_failure(reason);
    } else if (descriptors_exhausted(SDL_GetError(), reason, sizeof reason)) {
        report_failure(reason);
    } else {
        report_failure(SDL_GetError());
    }
}

struct WindowPlace {
    int x, y, width, height;
};

bool operator==(const WindowPlace& a, const WindowPlace& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The display the window opens on: SDL's first.
constexpr int kFirstDisplay = 0;

// The work area of the first display, or all of it where SDL does not say;
// false when SDL knows neither.
bool work_area(SDL_Rect& area) {
    return SDL_GetDisplayUsableBounds(kFirstDisplay, &area) == 0 ||
           SDL_GetDisplayBounds(kFirstDisplay, &area) == 0;
}

// The largest whole multiple of 640 x 480 that fits the work area with the
// frame around it; on a desktop smaller than the picture, the largest 4:3 size
// that fits. The frame's outer corner goes where window and frame are in the
// middle of the work area: that is where window managers put a frame when the
// window asks for a position (north-west gravity). Wayland windows have no
// position of their own choosing, and without a work area the window is
// centred at the picture's size.
WindowPlace window_place(const Frame& frame) {
    constexpr int kCentred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(kFirstDisplay));
    SDL_Rect area;
    if (!work_area(area)) return {kCentred, kCentred, core::kScreenWidth, core::kScreenHeight};
    const core::Rectangle place = core::place_window({area.x, area.y, area.w, area.h},
                                                     {frame.left, frame.right, frame.top, frame.bottom});
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && SDL_strcmp(driver, "wayland") == 0)
        return {kCentred, kCentred, place.width, place.height};
    return {place.x, place.y, place.width, place.height};
}

// On X11 the window manager says what frame it will put around the window,
// asked while the window is hidden: the window is sized and placed again for
// that frame. Elsewhere, or without an answer, the frame stays kUnknownFrame,
// the window where it was made. SDL's own word of the moves of a window that
// is not yet shown is dropped: video_open brings the output up to date itself.
WindowPlace fit_to_frame(SDL_Window* window, const WindowPlace& place) {
    SDL_Rect area;
    Frame frame;
    if (!work_area(area) || !x11_frame_extents(window, frame)) return place;
    const WindowPlace fitted = window_place(frame);
    if (fitted == place) return place;
    x11_place_hidden_window(window, fitted.x, fitted.y, fitted.width, fitted.height);
    if (fitted.width != place.width || fitted.height != place.height) {
        SDL_SetWindowSize(window, fitted.width, fitted.height);
    }
    if (fitted.x != place.x || fitted.y != place.y) SDL_SetWindowPosition(window, fitted.x, fitted.y);
    SDL_FlushEvent(SDL_WINDOWEVENT);
    return fitted;
}

// Full screen holds off the screen saver (SDL's D-Bus inhibition, the X
// screen saver suspended, Wayland's idle inhibitor) and hides the pointer;
// a window lets the screen saver be and shows the pointer.
void set_fullscreen_state(bool full) {
    if (full == g_fullscreen) return;
    g_fullscreen = full;
    g_pointer_hide_ns = kNever;
    if (full) {
        SDL_DisableScreenSaver();
        SDL_GetGlobalMouseState(&g_pointer_x, &g_pointer_y);
        SDL_ShowCursor(SDL_DISABLE);
    } else {
        SDL_EnableScreenSaver();
        x11_screen_saver_resume(g_window);
        SDL_ShowCursor(SDL_ENABLE);
    }
}

// SDL's names for the program on the desktop, set before its video starts.
void name_the_program() {
    // The window is shown as the desktop entry's: the window class on X11,
    // the app_id on Wayland, named as the entry is. Given in the environment,
    // SDL's own names win.
    setenv("SDL_VIDEO_X11_WMCLASS", KAVORT_APP_ID, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", KAVORT_APP_ID, 0);
    // The screen saver is held off in full screen only, and in the program's name.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_APP_NAME, "KAVORT");
    SDL_SetHint(SDL_HINT_SCREENSAVER_INHIBIT_ACTIVITY_NAME, "Showing a line animation full screen");
}

// Without a session bus there is nobody to tell of full screen, and libdbus,
// which SDL connects with as its video starts, would start one (dbus-launch
// --autolaunch: a dbus-daemon left running and files under ~/.dbus). The bus
// is there when its address is set or the user bus is in the runtime folder,
// where libdbus looks by itself.
bool session_bus_absent() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) return false;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') return true;
    struct stat info;
    return stat((std::string(runtime) + "/bus").c_str(), &info) != 0 || !S_ISSOCK(info.st_mode);
}

// libdbus's own word for no bus, for as long as SDL's video starts: SDL asks
// once, and after that failure never again in the process's life. The probe
// for hardware OpenGL, forked meanwhile, keeps it.
class NoSessionBus {
public:
    NoSessionBus() : set_(session_bus_absent()) {
        if (set_) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    }
    ~NoSessionBus() {
        if (set_) unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    NoSessionBus(const NoSessionBus&) = delete;
    NoSessionBus& operator=(const NoSessionBus&) = delete;

private:
    bool set_;
};

void destroy_all() {
    set_fullscreen_state(false);
    if (g_output != nullptr) g_output->close();
    if (g_window != nullptr) SDL_DestroyWindow(g_window);
    g_output = nullptr;
    g_window = nullptr;
}

// Video is the only part of SDL in use: once it is gone, SDL_Quit also closes
// what video brought up besides (the D-Bus connection, for one).
void shut_down_sdl() {
    gl_probe_hardware();  // the probe's answer, if still unread, is not needed
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

// The window at its first place, hidden: video_open shows it once it is ready.
SDL_Window* create_window(const WindowPlace& place) {
    SDL_Window* window =
        SDL_CreateWindow("KAVORT", place.x, place.y, place.width, place.height,
                         SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window != nullptr) SDL_SetWindowMinimumSize(window, kMinimumWidth, kMinimumHeight);
    return window;
}

// The window and its output (sdl_output_choice.cpp): a hardware renderer's
// when there is one, otherwise the first that opens.
bool make_window() {
    const WindowPlace unframed = window_place(kUnknownFrame);
    g_window = create_window(unframed);
    if (g_window == nullptr) return false;
    // Found once: asking the window manager for its frame can take a while.
    const WindowPlace place = fit_to_frame(g_window, unframed);
    if (hardware_renderer_wanted()) {
        g_output = open_renderer_texture(g_window, true);
        if (g_output != nullptr) return true;
        // Start again on a fresh window: the OpenGL attempt may have recreated it.
        SDL_DestroyWindow(g_window);
        g_window = create_window(place);
        if (g_window == nullptr) return false;
    }
    g_output = open_output(g_window);
    return g_output != nullptr;
}

// Asked for (SDL's flag) and there (the window manager's word and the window's size).
bool really_fullscreen() {
    return (SDL_GetWindowFlags(g_window) & SDL_WINDOW_FULLSCREEN) != 0 && x11_fullscreen_granted(g_window);
}

}  // namespace

void video_follow_fullscreen() {
    if (g_window != nullptr) set_fullscreen_state(really_fullscreen());
}

void video_window_changed() {
    if (g_window == nullptr) return;
    g_output->resize();
    pacing_window_changed();
    video_follow_fullscreen();
}

// Alt+Enter goes by the window's real state: out of full screen when it is
// there, else in, even where SDL still counts a full screen that someone else
// ended (SDL ignores a request for the state it thinks the window is in).
void video_toggle_fullscreen() {
    if (g_window == nullptr) return;
    const bool asked = (SDL_GetWindowFlags(g_window) & SDL_WINDOW_FULLSCREEN) != 0;
    const bool full = really_fullscreen();
    if (asked) SDL_SetWindowFullscreen(g_window, 0);
    if (!full) SDL_SetWindowFullscreen(g_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    video_window_changed();
}

void video_pointer_moved() {
    if (!g_fullscreen) return;
    // Crossing events as the window grows under a resting pointer come as motion too.
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    if (x == g_pointer_x && y == g_pointer_y) return;
    g_pointer_x = x;
    g_pointer_y = y;
    SDL_ShowCursor(SDL_ENABLE);
    g_pointer_hide_ns = elapsed_ns() + kPointerRestNs;
}

int64_t video_pointer_deadline() { return g_pointer_hide_ns; }

void video_pointer_rest(int64_t now_ns) {
    if (now_ns < g_pointer_hide_ns) return;
    g_pointer_hide_ns = kNever;
    SDL_GetGlobalMouseState(&g_pointer_x, &g_pointer_y);
    SDL_ShowCursor(SDL_DISABLE);
}

}  // namespace sdl_backend

// The services' hooks of the window.
namespace backend {

using namespace sdl_backend;

bool video_open() {
    if (g_window != nullptr) return true;
    if (!display_named()) {
        report_failure("no X or Wayland display (DISPLAY and WAYLAND_DISPLAY are not set)");
        return false;
    }
    // The program installs no signal handlers, so neither may SDL.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window surface straight to the display, not through an OpenGL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    name_the_program();
    install_x_error_filter();
    x11_prefer_named_screen();
    choose_video_driver();
    char reason[256];
    if (wayland_driver_chosen() && !wayland_display_usable(reason, sizeof reason)) {
        report_failure(reason);
        return false;
    }
    // Before the probe starts, so that its SDL opens no input method either.
    compose_before_video();
    bool started = false;
    {
        const NoSessionBus no_bus;
        if (!render_driver_named()) gl_probe_start();
        started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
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
    x11_end_if_window_gone(0);
    SDL_StopTextInput();
    compose_close();
    destroy_all();
    shut_down_sdl();
}

bool video_active() { return g_window != nullptr; }

}  // namespace backend
