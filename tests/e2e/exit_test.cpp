// How the program ends: Esc after the batch, the window's close button from
// every wait, and the refusal when there is no display at all.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "e2e_test.h"

namespace e2e {
namespace {

bool gone(Session& s) {
    return wait_until([&] { return !s.x().window_exists(s.window()); }, milliseconds(5000));
}

TEST(Exit, EscEndsTheProgramWithinABatch) {
    START_PROGRAM(s);
    ASSERT_TRUE(s.start_animation());
    const auto pressed = Clock::now();
    s.x().tap(XK_Escape);
    const auto status = s.child().wait_exit(milliseconds(10000));
    const double took = seconds_since(pressed);
    ASSERT_TRUE(status) << "still running after Esc";
    std::printf("ended %.3f s after Esc\n", took);
    EXPECT_EQ(*status, 0) << "standard error: " << s.child().errors();
    // Ten frames of 55 ms at most, and the time to close the window.
    EXPECT_LT(took, 1.5) << "Esc took " << took << " s";
    EXPECT_TRUE(gone(s)) << "the window is still there";
    EXPECT_EQ(s.child().output(), title_output());
}

enum class Waiting { kTitle, kPause, kAnimation };

void PrintTo(Waiting w, std::ostream* out) {
    *out << (w == Waiting::kTitle ? "title" : w == Waiting::kPause ? "pause" : "animation");
}

class CloseWindow : public ::testing::TestWithParam<Waiting> {};

TEST_P(CloseWindow, EndsTheProgramWithStatusZero) {
    START_PROGRAM(s);
    switch (GetParam()) {
        case Waiting::kTitle:
            ASSERT_TRUE(s.wait_title());
            break;
        case Waiting::kPause: {
            ASSERT_TRUE(s.start_animation());
            s.x().type("f");
            sleep_for(milliseconds(300));
            const auto paused = s.grab();
            ASSERT_TRUE(paused);
            sleep_for(milliseconds(300));
            const auto still = s.grab();
            ASSERT_TRUE(still);
            ASSERT_EQ(differing_pixels(*still, *paused), 0) << "f should pause the animation";
            break;
        }
        case Waiting::kAnimation:
            ASSERT_TRUE(s.start_animation());
            break;
    }
    s.x().close_window(s.window());
    const auto status = s.child().wait_exit(milliseconds(5000));
    ASSERT_TRUE(status) << "still running after the window was closed";
    EXPECT_EQ(*status, 0) << "standard error: " << s.child().errors();
    EXPECT_TRUE(gone(s));
}

INSTANTIATE_TEST_SUITE_P(Exit, CloseWindow,
                         ::testing::Values(Waiting::kTitle, Waiting::kPause, Waiting::kAnimation),
                         [](const auto& test) {
                             switch (test.param) {
                                 case Waiting::kTitle:
                                     return "FromTheTitleScreen";
                                 case Waiting::kPause:
                                     return "FromThePause";
                                 case Waiting::kAnimation:
                                     return "FromTheAnimation";
                             }
                             return "";
                         });

// A display number with no server behind it.
std::string dead_display() {
    for (int n = 900;; ++n) {
        struct stat info;
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        if (stat(socket.c_str(), &info) != 0 && stat(lock.c_str(), &info) != 0) {
            return ":" + std::to_string(n);
        }
    }
}

class NoDisplay : public ::testing::TestWithParam<bool> {};

TEST_P(NoDisplay, PrintsTheRefusalAndAReasonAndEndsWithStatusZero) {
    const std::string display = GetParam() ? dead_display() : "";
    Child program(KAVORT_PROGRAM, display, Child::Input::kDevNull);
    ASSERT_TRUE(program.started());
    const auto status = program.wait_exit(milliseconds(20000));
    ASSERT_TRUE(status) << "still running without a display";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(program.output(), "\n  this program runs on VGA 16 color only\n");
    const std::string reason = program.errors();
    EXPECT_FALSE(reason.empty()) << "standard error should say why";
    EXPECT_EQ(std::count(reason.begin(), reason.end(), '\n'), 1) << reason;
}

INSTANTIATE_TEST_SUITE_P(Exit, NoDisplay, ::testing::Values(false, true), [](const auto& test) {
    return test.param ? "DisplayWithoutServer" : "NoDisplayVariable";
});

}  // namespace
}  // namespace e2e
