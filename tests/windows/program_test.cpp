// kavort.exe under wine, in an Xvfb of its own, checked as the Linux program
// is: the title screen pixel for pixel, the keys, the exits, full screen and
// back, a resized window, standard input from a pipe.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>

#include "wine_prefix.h"

namespace windows_test {
namespace {

using e2e::Axis;
using e2e::Child;
using e2e::Picture;

// Wine's first start in a prefix is slow on a loaded machine.
constexpr milliseconds kExitTimeout{30000};
// Long enough for a ribbon of 99 to grow back on a loaded machine.
constexpr milliseconds kMirrorTimeout{90000};

// kavort.exe in a prefix and an Xvfb of its own; the test stops when it
// does not come up.
struct Program {
    explicit Program(const std::vector<std::string>& args = {}, Child::Input input = Child::Input::kDevNull) {
        if (!prefix.ok()) return;
        session = std::make_unique<e2e::Session>(KAVORT_WINE,
                                                 wine_session(prefix, KAVORT_WINDOWS_PROGRAM, args, input));
    }
    std::string error() const { return !prefix.ok() ? prefix.error() : session->error(); }
    bool ok() const { return prefix.ok() && session->ok(); }

    WinePrefix prefix;
    std::unique_ptr<e2e::Session> session;
};

#define START_WINDOWS_PROGRAM(name, ...)                        \
    Program name##_program{__VA_ARGS__};                        \
    ASSERT_TRUE(name##_program.ok()) << name##_program.error(); \
    e2e::Session& name = *name##_program.session

double mean_lit(e2e::Session& s, int samples) {
    double sum = 0;
    for (int i = 0; i < samples; ++i) {
        const auto p = s.grab();
        if (!p) return -1;
        sum += e2e::lit_count(*p);
        e2e::sleep_for(milliseconds(100));
    }
    return sum / samples;
}

TEST(WindowsTitle, IsTheLinuxProgramsPixelForPixelAtOneTimesAndOnStandardOutput) {
    START_WINDOWS_PROGRAM(s);
    const auto place = s.x().on_screen(s.window());
    ASSERT_TRUE(place);
    EXPECT_EQ(place->width, e2e::kWidth);
    EXPECT_EQ(place->height, e2e::kHeight);
    std::optional<Picture> shown = s.wait_picture([](const Picture& p) { return p == e2e::title_picture(); });
    if (!shown) shown = s.grab();
    ASSERT_TRUE(shown);
    EXPECT_EQ(e2e::differing_pixels(*shown, e2e::title_picture()), 0);
    EXPECT_EQ(s.child().output(), e2e::title_output());
}

TEST(WindowsKeys, DigitsMirrorsPauseAndSpaceDoWhatTheyDoOnLinux) {
    START_WINDOWS_PROGRAM(s);
    ASSERT_TRUE(s.start_animation()) << "Enter should start the lines";

    s.x().type("0");
    ASSERT_TRUE(s.wait_changes(12));
    const double short_ribbon = mean_lit(s, 5);
    s.x().type("9");
    ASSERT_TRUE(s.wait_changes(101));
    const double long_ribbon = mean_lit(s, 5);
    std::printf("lit pixels: %.0f with 10 lines, %.0f with 99\n", short_ribbon, long_ribbon);
    EXPECT_GT(long_ribbon, 3 * short_ribbon);

    // Both mirrors: once the ribbon of 99 has grown back mirrored (about 100
    // frames), paused, every line has its images across both axes.
    s.x().type("hv");
    ASSERT_TRUE(s.wait_picture(
        [](const Picture& p) {
            return e2e::lit_count(p) > 1500 && e2e::mirror_match(p, Axis::kLeftRight, 1) > 0.99 &&
                   e2e::mirror_match(p, Axis::kTopBottom, 1) > 0.99;
        },
        kMirrorTimeout))
        << "h and v should mirror the ribbon both ways";
    s.x().type("f");
    const auto paused = s.wait_still(milliseconds(600));
    ASSERT_TRUE(paused) << "f should pause the animation";
    EXPECT_GT(e2e::mirror_match(*paused, Axis::kLeftRight, 1), 0.99);
    EXPECT_GT(e2e::mirror_match(*paused, Axis::kTopBottom, 1), 0.99);
    s.x().type("\n");
    ASSERT_TRUE(s.wait_change(*paused)) << "Enter should end the pause";

    s.x().tap(XK_space);
    EXPECT_TRUE(s.wait_title()) << "Space should show the title screen";
    EXPECT_EQ(s.child().output(), e2e::title_output() + e2e::title_output());
}

struct Ending {
    const char* name;
    bool at_title;  // from the title screen, which waits for a line
    std::function<void(e2e::Session&)> act;
};

void PrintTo(const Ending& e, std::ostream* out) { *out << e.name; }

class WindowsExit : public ::testing::TestWithParam<Ending> {};

TEST_P(WindowsExit, EndsWithStatusZero) {
    const Ending& e = GetParam();
    START_WINDOWS_PROGRAM(s);
    if (e.at_title) {
        ASSERT_TRUE(s.wait_title());
    } else {
        ASSERT_TRUE(s.start_animation());
    }
    e.act(s);
    const auto status = s.child().wait_exit(kExitTimeout);
    ASSERT_TRUE(status) << "still running after " << e.name;
    EXPECT_EQ(*status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, WindowsExit,
    ::testing::Values(Ending{"Esc", false, [](e2e::Session& s) { s.x().tap(XK_Escape); }},
                      Ending{"CtrlC", true, [](e2e::Session& s) { s.x().tap_with(XK_Control_L, XK_c); }},
                      Ending{"CtrlBreak", true,
                             [](e2e::Session& s) { s.x().tap_with(XK_Control_L, XK_Pause); }},
                      Ending{"AltF4", false, [](e2e::Session& s) { s.x().tap_with(XK_Alt_L, XK_F4); }},
                      Ending{"CloseBox", true, [](e2e::Session& s) { s.x().close_window(s.window()); }}),
    [](const ::testing::TestParamInfo<Ending>& param_info) { return std::string(param_info.param.name); });

// The window's pixels once they are the title screen scaled to its size.
std::optional<e2e::Image> wait_scaled_title(e2e::Session& s, int width, int height) {
    const e2e::Image want = e2e::scaled_picture(e2e::title_picture(), width, height);
    std::optional<e2e::Image> seen;
    e2e::wait_until(
        [&] {
            seen = s.x().grab_window(s.window());
            return seen && e2e::differing_pixels(*seen, want) == 0;
        },
        e2e::kPictureTimeout, milliseconds(50));
    return seen;
}

TEST(WindowsWindow, AltEnterCoversTheScreenAndGivesTheWindowBack) {
    START_WINDOWS_PROGRAM(s);
    ASSERT_TRUE(s.wait_title());
    s.x().tap_with(XK_Alt_L, XK_Return);
    std::optional<XRectangle> place;
    const bool covering = e2e::wait_until(
        [&] {
            place = s.x().on_screen(s.window());
            return place && place->x == 0 && place->y == 0 && place->width == 1024 && place->height == 768;
        },
        e2e::kPictureTimeout);
    ASSERT_TRUE(covering) << "the window should cover the 1024 x 768 screen";
    const auto full = wait_scaled_title(s, 1024, 768);
    ASSERT_TRUE(full);
    EXPECT_EQ(e2e::differing_pixels(*full, e2e::scaled_picture(e2e::title_picture(), 1024, 768)), 0);

    s.x().tap_with(XK_Alt_L, XK_Return);
    const bool back = e2e::wait_until(
        [&] {
            place = s.x().on_screen(s.window());
            return place && place->width == e2e::kWidth && place->height == e2e::kHeight;
        },
        e2e::kPictureTimeout);
    EXPECT_TRUE(back) << "Alt+Enter again should give back the 640 x 480 window";
    EXPECT_TRUE(s.wait_title());
    EXPECT_TRUE(s.child().running()) << "Alt+Enter is no key of the program's";
}

TEST(WindowsWindow, AResizedWindowShowsThePictureFourToThreeWithSharpPixels) {
    START_WINDOWS_PROGRAM(s);
    ASSERT_TRUE(s.wait_title());
    struct Size {
        unsigned width, height;
    };
    // Sizes that keep the window, at (192, 144) in the 1024 x 768 screen, on
    // the screen with room to spare (wine may move it a little): wider than
    // 4:3, taller, and smaller than the picture.
    for (const Size size : {Size{820, 500}, Size{480, 560}, Size{320, 240}}) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        s.x().resize(s.window(), size.width, size.height);
        const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
        const auto shown = wait_scaled_title(s, w, h);
        const auto place = s.x().on_screen(s.window());
        ASSERT_TRUE(place);
        ASSERT_TRUE(shown) << "the window at " << place->x << "," << place->y << " " << place->width << " x "
                           << place->height << " cannot be read";
        ASSERT_EQ(place->width, size.width);
        ASSERT_EQ(place->height, size.height);
        EXPECT_EQ(e2e::differing_pixels(*shown, e2e::scaled_picture(e2e::title_picture(), w, h)), 0);
    }
}

TEST(WindowsStandardInput, APipedLineEndsTheTitleScreen) {
    START_WINDOWS_PROGRAM(s, std::vector<std::string>{}, Child::Input::kPipe);
    ASSERT_TRUE(s.wait_title()) << "the title screen waits for its line";
    ASSERT_TRUE(s.child().write_input("\n"));
    EXPECT_TRUE(s.wait_picture([](const Picture& p) { return e2e::title_gone(p) && e2e::animated(p); }))
        << "the piped line should end the title screen";
    EXPECT_EQ(s.child().output(), e2e::title_output());
}

}  // namespace
}  // namespace windows_test
