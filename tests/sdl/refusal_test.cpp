// Without any display the backend refuses the graphics mode, says why on
// standard error, changes nothing, and text still reaches standard output.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "child_run.h"
#include "display.h"
#include "input.h"
#include "sdl/sdl_backend.h"

namespace {

struct RefusalCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> environment;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// The calls in a child with no display in its environment. The child ends
// with _exit, so only what print_text flushed at once reaches standard output.
e2e::ChildRun run_without_display(const RefusalCase& c) {
    return e2e::run_in_child([&c](int report) {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) unsetenv(name);
        for (const auto& [name, value] : c.environment) setenv(name, value, 1);

        set_color(5);
        const int mode = set_video_mode(18);
        print_text("\n  refused\n");
        const int color_after = sdl_backend::g_screen.color;
        const int pending = key_pending();
        const int first = read_char();
        const int second = read_char();
        const int back = set_video_mode(-1);
        dprintf(report, "mode=%d color=%d pending=%d read=%d,%d back=%d", mode, color_after, pending, first,
                second, back);
    });
}

class Refusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, ReturnsZeroSaysWhyAndStillPrints) {
    const e2e::ChildRun run = run_without_display(GetParam());
    ASSERT_TRUE(WIFEXITED(run.status)) << "child died, status " << run.status;
    ASSERT_EQ(WEXITSTATUS(run.status), 0);

    // Refused with nothing changed (the screen was not reset), no keyboard,
    // the console input at its end, and the start-up mode still available.
    EXPECT_EQ(run.report, "mode=0 color=5 pending=0 read=-1,-1 back=1");
    EXPECT_EQ(run.out, "\n  refused\n");

    const std::string prefix = "kavort: cannot open a window: ";
    ASSERT_EQ(run.err.rfind(prefix, 0), 0u) << run.err;
    ASSERT_EQ(run.err.back(), '\n') << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "more than one line: " << run.err;
    EXPECT_GT(run.err.size(), prefix.size() + 1) << "no reason given";
}

INSTANTIATE_TEST_SUITE_P(
    NoDisplay, Refusal,
    testing::Values(RefusalCase{"NothingNamed", {}},
                    RefusalCase{"UnknownVideoDriver", {{"SDL_VIDEODRIVER", "no-such-driver"}}},
                    RefusalCase{"XServerAbsent", {{"DISPLAY", ":9999"}, {"SDL_VIDEODRIVER", "x11"}}}),
    [](const testing::TestParamInfo<RefusalCase>& test) { return std::string(test.param.name); });

}  // namespace
