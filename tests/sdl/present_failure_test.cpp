// A present whose SDL calls fail: the first failure of each call is reported
// once on standard error, and the program goes on presenting. The failures are
// made by wrapping SDL's calls at link time (see CMakeLists.txt), in the real
// window of a private Xvfb, on both present paths.
#include <SDL.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_run.h"
#include "display.h"
#include "input.h"
#include "x_session.h"

namespace {

// The wrapped calls, in the child: how often each was made, and which fail.
enum Wrapped { kLockTexture, kRenderClear, kRenderCopy, kUpdateRects, kWrappedCount };
constexpr const char* kWrappedNames[kWrappedCount] = {"SDL_LockTexture", "SDL_RenderClear", "SDL_RenderCopy",
                                                      "SDL_UpdateWindowSurfaceRects"};
int g_calls[kWrappedCount] = {};
bool g_fail[kWrappedCount] = {};

// Counts the call; true when it is to fail, with SDL's error set as SDL would.
bool made_to_fail(Wrapped w) {
    ++g_calls[w];
    if (!g_fail[w]) return false;
    SDL_SetError("made to fail by the test");
    return true;
}

}  // namespace

extern "C" {
int __real_SDL_LockTexture(SDL_Texture*, const SDL_Rect*, void**, int*);
int __real_SDL_RenderClear(SDL_Renderer*);
int __real_SDL_RenderCopy(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_Rect*);
int __real_SDL_UpdateWindowSurfaceRects(SDL_Window*, const SDL_Rect*, int);

int __wrap_SDL_LockTexture(SDL_Texture* t, const SDL_Rect* r, void** pixels, int* pitch) {
    return made_to_fail(kLockTexture) ? -1 : __real_SDL_LockTexture(t, r, pixels, pitch);
}
int __wrap_SDL_RenderClear(SDL_Renderer* r) {
    return made_to_fail(kRenderClear) ? -1 : __real_SDL_RenderClear(r);
}
int __wrap_SDL_RenderCopy(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* from, const SDL_Rect* to) {
    return made_to_fail(kRenderCopy) ? -1 : __real_SDL_RenderCopy(r, t, from, to);
}
int __wrap_SDL_UpdateWindowSurfaceRects(SDL_Window* w, const SDL_Rect* rects, int n) {
    return made_to_fail(kUpdateRects) ? -1 : __real_SDL_UpdateWindowSurfaceRects(w, rects, n);
}
}

namespace {

struct FailureCase {
    const char* name;
    const char* render_driver;  // SDL_RENDER_DRIVER, or null for the window surface
    std::vector<Wrapped> failing;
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

// In the child: the window opened, the calls made to fail for a while, then
// let through again. Reports the counts before and after.
void run_case(const FailureCase& c, const std::string& display, int report) {
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    if (c.render_driver != nullptr) {
        setenv("SDL_RENDER_DRIVER", c.render_driver, 1);
    } else {
        unsetenv("SDL_RENDER_DRIVER");
    }
    if (!set_video_mode(kGraphicsMode)) {
        dprintf(report, "no window");
        return;
    }
    set_logical_origin(320, 240);
    for (Wrapped w : c.failing) g_fail[w] = true;
    present_until_made(c.failing, 5);
    std::ostringstream counts;
    for (Wrapped w : c.failing) counts << kWrappedNames[w] << "=" << g_calls[w] << " ";
    for (Wrapped w : c.failing) g_fail[w] = false;
    const int before = g_calls[c.failing[0]];
    const std::vector<Wrapped> first = {c.failing[0]};
    present_until_made(first, before + 3);
    counts << "then " << g_calls[c.failing[0]] - before;
    set_video_mode(kDefaultMode);
    dprintf(report, "%s", counts.str().c_str());
}

class PresentFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(PresentFailure, ReportedOnceEachAndPresentsGoOn) {
    const FailureCase& c = GetParam();
    e2e::Xvfb xvfb;
    ASSERT_TRUE(xvfb.running()) << xvfb.error();
    const sdl_test::ChildRun run =
        sdl_test::run_in_child([&](int report) { run_case(c, xvfb.display(), report); });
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
                                 " failed: made to fail by the test";
        EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    BothPaths, PresentFailure,
    testing::Values(FailureCase{"SurfaceUpdate", nullptr, {kUpdateRects}},
                    FailureCase{"RendererLock", "software", {kLockTexture}},
                    FailureCase{"RendererClearAndCopy", "software", {kRenderClear, kRenderCopy}}),
    [](const testing::TestParamInfo<FailureCase>& test) { return std::string(test.param.name); });

}  // namespace
