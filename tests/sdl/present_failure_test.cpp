// A present whose calls fail: the first failure of each call is reported once
// on standard error, and the program goes on presenting. The failures are made
// by wrapping the calls at link time (see CMakeLists.txt), in the real window
// of a private Xvfb or sway, on each of the outputs a window can have. And on
// Wayland, changes that found every buffer held by the compositor (its releases
// held back the same way) are still shown.
//
// GoogleTest comes before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <sys/wait.h>
#include <time.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "child_run.h"
#include "display.h"
#include "input.h"
#include "sdl/sdl_present.h"
#include "sdl/sdl_window.h"
#include "wayland_session.h"
#include "x_session.h"

namespace {

// The wrapped calls, in the child: how often each was made, and which fail.
enum Wrapped {
    kLockTexture,
    kRenderClear,
    kRenderCopy,
    kCreateTexture,
    kLockSurface,
    kUpdateRects,
    kXCreateImage,
    kXPutImage,
    kXShmPutImage,
    kMemfdCreate,
    kWaylandFlush,
    kWrappedCount
};
constexpr const char* kWrappedNames[kWrappedCount] = {
    "SDL_LockTexture",   "SDL_RenderClear", "SDL_RenderCopy",
    "SDL_CreateTexture", "SDL_LockSurface", "SDL_UpdateWindowSurfaceRects",
    "XCreateImage",      "XPutImage",       "XShmPutImage",
    "memfd_create",      "wl_display_flush"};
// What the report says of each failure: SDL's error as the test sets it, or
// the reason the program gives for a call without SDL's error.
constexpr const char* kMadeToFail = "made to fail by the test";
constexpr const char* kWrappedReasons[kWrappedCount] = {
    kMadeToFail, kMadeToFail,          kMadeToFail, kMadeToFail, kMadeToFail,
    kMadeToFail, "Xlib gave no image", "",          "",          "Cannot allocate memory",
    ""};
int g_calls[kWrappedCount] = {};
bool g_fail[kWrappedCount] = {};
// While set, the program's own Wayland queue is not dispatched: the
// compositor's releases of the buffers wait, and all of them stay held.
bool g_hold_releases = false;

// Counts the call; true when it is to fail, with SDL's error and errno set as
// a failing call would.
bool made_to_fail(Wrapped w) {
    ++g_calls[w];
    if (!g_fail[w]) return false;
    SDL_SetError("%s", kMadeToFail);
    errno = ENOMEM;
    return true;
}

}  // namespace

extern "C" {
int __real_SDL_LockTexture(SDL_Texture*, const SDL_Rect*, void**, int*);
int __real_SDL_RenderClear(SDL_Renderer*);
int __real_SDL_RenderCopy(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_Rect*);
SDL_Texture* __real_SDL_CreateTexture(SDL_Renderer*, Uint32, int, int, int);
int __real_SDL_LockSurface(SDL_Surface*);
int __real_SDL_UpdateWindowSurfaceRects(SDL_Window*, const SDL_Rect*, int);
XImage* __real_XCreateImage(Display*, Visual*, unsigned, int, int, char*, unsigned, unsigned, int, int);
int __real_XPutImage(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned);
Bool __real_XShmPutImage(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned, Bool);
int __real_memfd_create(const char*, unsigned);
int __real_wl_display_flush(wl_display*);
int __real_wl_display_dispatch_queue_pending(wl_display*, wl_event_queue*);

int __wrap_SDL_LockTexture(SDL_Texture* t, const SDL_Rect* r, void** pixels, int* pitch) {
    return made_to_fail(kLockTexture) ? -1 : __real_SDL_LockTexture(t, r, pixels, pitch);
}
int __wrap_SDL_RenderClear(SDL_Renderer* r) {
    return made_to_fail(kRenderClear) ? -1 : __real_SDL_RenderClear(r);
}
int __wrap_SDL_RenderCopy(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* from, const SDL_Rect* to) {
    return made_to_fail(kRenderCopy) ? -1 : __real_SDL_RenderCopy(r, t, from, to);
}
SDL_Texture* __wrap_SDL_CreateTexture(SDL_Renderer* r, Uint32 format, int access, int w, int h) {
    return made_to_fail(kCreateTexture) ? nullptr : __real_SDL_CreateTexture(r, format, access, w, h);
}
int __wrap_SDL_LockSurface(SDL_Surface* surface) {
    return made_to_fail(kLockSurface) ? -1 : __real_SDL_LockSurface(surface);
}
int __wrap_SDL_UpdateWindowSurfaceRects(SDL_Window* w, const SDL_Rect* rects, int n) {
    return made_to_fail(kUpdateRects) ? -1 : __real_SDL_UpdateWindowSurfaceRects(w, rects, n);
}
XImage* __wrap_XCreateImage(Display* d, Visual* v, unsigned depth, int format, int offset, char* data,
                            unsigned w, unsigned h, int pad, int bytes_per_line) {
    return made_to_fail(kXCreateImage)
               ? nullptr
               : __real_XCreateImage(d, v, depth, format, offset, data, w, h, pad, bytes_per_line);
}
int __wrap_XPutImage(Display* d, Drawable to, GC gc, XImage* image, int x, int y, int to_x, int to_y,
                     unsigned w, unsigned h) {
    made_to_fail(kXPutImage);
    return __real_XPutImage(d, to, gc, image, x, y, to_x, to_y, w, h);
}
Bool __wrap_XShmPutImage(Display* d, Drawable to, GC gc, XImage* image, int x, int y, int to_x, int to_y,
                         unsigned w, unsigned h, Bool send_event) {
    made_to_fail(kXShmPutImage);
    return __real_XShmPutImage(d, to, gc, image, x, y, to_x, to_y, w, h, send_event);
}
int __wrap_memfd_create(const char* name, unsigned flags) {
    return made_to_fail(kMemfdCreate) ? -1 : __real_memfd_create(name, flags);
}
int __wrap_wl_display_flush(wl_display* display) {
    made_to_fail(kWaylandFlush);
    return __real_wl_display_flush(display);
}
int __wrap_wl_display_dispatch_queue_pending(wl_display* display, wl_event_queue* queue) {
    return g_hold_releases ? 0 : __real_wl_display_dispatch_queue_pending(display, queue);
}
}

namespace {

// Where the window opens: SDL's offscreen driver (the window surface, which
// the program uses off X and Wayland), an Xvfb of 24 bits (the renderer
// SDL_RENDER_DRIVER names), one of 30 (the program's own X image), or sway
// (the program's own Wayland buffers).
enum class Session { kOffscreen, kX24, kX30, kWayland };

struct FailureCase {
    const char* name;
    Session session;
    const char* render_driver;  // SDL_RENDER_DRIVER, or null
    std::vector<Wrapped> failing;
    // A call each present makes, counted once the failures stop.
    Wrapped then;
    // Whether the window is resized once the calls fail: the output's pixels
    // are made when the window opens and again only for a new size.
    bool resize;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

double now_seconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Draws and waits for keys, as the animation does, until each failing call has
// been made `times` times (or a generous time has passed).
void present_until_made(const std::vector<Wrapped>& calls, int times) {
    const double give_up = now_seconds() + 30;
    int16_t x = -300;
    for (;;) {
        bool done = true;
        for (Wrapped w : calls) done = done && g_calls[w] >= times;
        if (done || now_seconds() > give_up) return;
        set_color(15);
        move_to(x, -200);
        line_to(x, 200);
        x = static_cast<int16_t>(x >= 300 ? -300 : x + 7);
        key_pending();  // shows the picture when a present is due
    }
}

// In the child: the graphics window in the session's environment, through
// the renderer named (or none).
bool open_window(const std::vector<std::string>& environment, const char* render_driver) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    for (const std::string& variable : environment) {
        const size_t equals = variable.find('=');
        setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
    }
    if (render_driver != nullptr) {
        setenv("SDL_RENDER_DRIVER", render_driver, 1);
    } else {
        unsetenv("SDL_RENDER_DRIVER");
    }
    return set_video_mode(kGraphicsMode);
}

// In the child: the window opened, the calls made to fail for a while, then
// let through again. Reports the counts before and after.
void run_case(const FailureCase& c, const std::vector<std::string>& environment, int report) {
    if (!open_window(environment, c.render_driver)) {
        dprintf(report, "no window");
        return;
    }
    set_logical_origin(320, 240);
    for (Wrapped w : c.failing) g_fail[w] = true;
    if (c.resize) {
        int width = 0, height = 0;
        SDL_GetWindowSize(sdl_backend::g_window, &width, &height);
        SDL_SetWindowSize(sdl_backend::g_window, width - 64, height - 48);
    }
    present_until_made(c.failing, 5);
    std::ostringstream counts;
    for (Wrapped w : c.failing) counts << kWrappedNames[w] << "=" << g_calls[w] << " ";
    for (Wrapped w : c.failing) g_fail[w] = false;
    const int before = g_calls[c.then];
    present_until_made({c.then}, before + 3);
    counts << "then " << g_calls[c.then] - before;
    set_video_mode(kDefaultMode);
    dprintf(report, "%s", counts.str().c_str());
}

class PresentFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(PresentFailure, ReportedOnceEachAndPresentsGoOn) {
    const FailureCase& c = GetParam();
    std::unique_ptr<e2e::Xvfb> xvfb;
    std::unique_ptr<e2e::Sway> sway;
    std::vector<std::string> environment;
    if (c.session == Session::kWayland) {
        sway = std::make_unique<e2e::Sway>(1024, 768);
        ASSERT_TRUE(sway->running()) << sway->error();
        environment = sway->client_environment();
    } else if (c.session == Session::kOffscreen) {
        environment = {"SDL_VIDEODRIVER=offscreen"};
    } else {
        e2e::XvfbSetup setup;
        setup.depth = c.session == Session::kX30 ? 30 : 24;
        xvfb = std::make_unique<e2e::Xvfb>(setup);
        ASSERT_TRUE(xvfb->running()) << xvfb->error();
        environment = {"DISPLAY=" + xvfb->display()};
    }
    const e2e::ChildRun run = e2e::run_in_child([&](int report) { run_case(c, environment, report); });
    ASSERT_TRUE(WIFEXITED(run.status)) << "child died, status " << run.status << "; " << run.err;
    ASSERT_EQ(WEXITSTATUS(run.status), 0);

    // Every failing call was made at least five times while it failed (so this
    // is the present path the case is about), and three more times after.
    std::istringstream report(run.report);
    for (Wrapped w : c.failing) {
        std::string item;
        report >> item;
        const std::string prefix = std::string(kWrappedNames[w]) + "=";
        ASSERT_EQ(item.rfind(prefix, 0), 0u) << run.report;
        EXPECT_GE(std::atoi(item.c_str() + prefix.size()), 5) << run.report;
    }
    std::string then;
    int after = 0;
    report >> then >> after;
    EXPECT_EQ(then, "then") << run.report;
    EXPECT_GE(after, 3) << run.report;

    // One line for each failing call, and nothing else.
    std::vector<std::string> lines;
    std::istringstream err(run.err);
    for (std::string line; std::getline(err, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), c.failing.size()) << run.err;
    for (Wrapped w : c.failing) {
        const std::string want = std::string("kavort: cannot show the picture: ") + kWrappedNames[w] +
                                 " failed: " + kWrappedReasons[w];
        EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachOutput, PresentFailure,
    testing::Values(
        FailureCase{"SurfaceUpdate", Session::kOffscreen, nullptr, {kUpdateRects}, kUpdateRects, false},
        FailureCase{"SurfaceLock", Session::kOffscreen, nullptr, {kLockSurface}, kLockSurface, false},
        FailureCase{"RendererLock", Session::kX24, "software", {kLockTexture}, kLockTexture, false},
        FailureCase{"RendererClearAndCopy",
                    Session::kX24,
                    "software",
                    {kRenderClear, kRenderCopy},
                    kRenderClear,
                    false},
        FailureCase{"RendererNewTexture", Session::kX24, "software", {kCreateTexture}, kRenderCopy, true},
        FailureCase{"XImageNewImage", Session::kX30, nullptr, {kXCreateImage}, kXShmPutImage, true},
        FailureCase{"WaylandBuffers", Session::kWayland, nullptr, {kMemfdCreate}, kWaylandFlush, false}),
    [](const testing::TestParamInfo<FailureCase>& test) { return std::string(test.param.name); });

// In the child: presents while the compositor's releases are held, until a
// change finds every buffer held and waits; then, with the screen left as it
// is, the releases let through. Reports whether a change waited, the commits
// made after the releases, and whether one still waits.
void run_held_buffers(const std::vector<std::string>& environment, int report) {
    if (!open_window(environment, nullptr)) {
        dprintf(report, "no window");
        return;
    }
    set_logical_origin(320, 240);
    g_hold_releases = true;
    double give_up = now_seconds() + 30;
    int16_t x = -300;
    while (!sdl_backend::present_pending() && now_seconds() < give_up) {
        set_color(15);
        move_to(x, -200);
        line_to(x, 200);
        x = static_cast<int16_t>(x >= 300 ? -300 : x + 7);
        key_pending();
    }
    const bool waited = sdl_backend::present_pending();
    g_hold_releases = false;
    const int before = g_calls[kWaylandFlush];
    give_up = now_seconds() + 10;
    while ((sdl_backend::present_pending() || g_calls[kWaylandFlush] == before) && now_seconds() < give_up) {
        key_pending();
        SDL_Delay(2);
    }
    dprintf(report, "waited=%d commits=%d waiting=%d", waited ? 1 : 0, g_calls[kWaylandFlush] - before,
            sdl_backend::present_pending() ? 1 : 0);
    set_video_mode(kDefaultMode);
}

// Changes that came while the compositor held every buffer are shown once it
// lets one go, though the screen changes no more (at a prompt, in a pause).
TEST(WaylandHeldBuffers, WaitingChangesShownOnRelease) {
    e2e::Sway sway(1024, 768);
    ASSERT_TRUE(sway.running()) << sway.error();
    const std::vector<std::string> environment = sway.client_environment();
    const e2e::ChildRun run = e2e::run_in_child([&](int report) { run_held_buffers(environment, report); });
    ASSERT_TRUE(WIFEXITED(run.status)) << "child died, status " << run.status << "; " << run.err;
    ASSERT_EQ(WEXITSTATUS(run.status), 0);
    int waited = -1, commits = -1, waiting = -1;
    ASSERT_EQ(std::sscanf(run.report.c_str(), "waited=%d commits=%d waiting=%d", &waited, &commits, &waiting),
              3)
        << run.report;
    EXPECT_EQ(waited, 1) << "no change found every buffer held";
    EXPECT_GE(commits, 1) << "the waiting changes were never committed";
    EXPECT_EQ(waiting, 0) << "changes still wait after the releases";
    EXPECT_EQ(run.err, "");
}

}  // namespace
