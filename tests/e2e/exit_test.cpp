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
    return wait_until([&] { return !s.x().window_exists(s.window()); }, milliseconds(30000));
}

TEST(Exit, EscEndsTheProgramWithinABatch) {
    START_PROGRAM(s);
    ASSERT_TRUE(s.start_animation());
    s.x().tap(XK_Escape);
    // The pictures with lines shown from the tap until the program ends, at
    // most one a frame: a present made just before the tap may show after it,
    // the first look at the events after the tap reads Esc and shows the frame
    // it is in, and that frame's batch has at most nine frames left: eleven in
    // all. On a loaded machine the grabs miss frames, which only lowers the
    // count; the time Esc takes tells nothing there, as frames then start late.
    int pictures = 0;
    std::optional<Picture> last = s.grab();
    std::optional<int> status;
    wait_until(
        [&] {
            status = s.child().wait_exit(milliseconds(0));
            if (status) return true;
            auto p = s.grab();
            if (p && last && !(*p == *last) && lit_count(*p) > 0) ++pictures;
            if (p) last = std::move(p);
            return false;
        },
        milliseconds(30000), milliseconds(2));
    ASSERT_TRUE(status) << "still running after Esc";
    std::printf("%d pictures after Esc\n", pictures);
    EXPECT_EQ(*status, 0) << "standard error: " << s.child().errors();
    EXPECT_LE(pictures, 11) << "frames went on after the batch Esc was read in";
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
        case Waiting::kPause:
            ASSERT_TRUE(s.start_animation());
            s.x().type("f");
            ASSERT_TRUE(s.wait_still(milliseconds(600))) << "f should pause the animation";
            break;
        case Waiting::kAnimation:
            ASSERT_TRUE(s.start_animation());
            break;
    }
    s.x().close_window(s.window());
    const auto status = s.child().wait_exit(milliseconds(30000));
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
    const auto status = program.wait_exit(milliseconds(60000));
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
