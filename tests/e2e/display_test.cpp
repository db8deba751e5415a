// Displays other than one 24-bit screen larger than the picture: 16- and
// 30-bit visuals, a screen smaller than the picture, the second screen of a
// server, fullscreen at sizes between whole multiples, a window made small,
// and both present paths showing the same pixels.
#include <cstdlib>
#include <memory>
#include <string>

#include "core/placement.h"
#include "e2e_test.h"

namespace e2e {
namespace {

// Waits until the window has this size and shows the title screen as the
// scaler draws it there.
::testing::AssertionResult shows_title_at(Session& s, int width, int height) {
    const Image want = scaled_picture(title_picture(), width, height);
    std::optional<Image> seen;
    const bool ok = wait_until(
        [&] {
            seen = s.x().grab_window(s.window());
            return seen && differing_pixels(*seen, want) == 0;
        },
        kPictureTimeout, milliseconds(20));
    if (ok) return ::testing::AssertionSuccess();
    if (!seen) return ::testing::AssertionFailure() << "the window cannot be read";
    return ::testing::AssertionFailure()
           << "window " << seen->width << " x " << seen->height << ", wanted " << width << " x " << height
           << ": " << differing_pixels(*seen, want) << " pixels differ";
}

// After lines were drawn and the animation paused, the window shows the same
// pixels as it does once it has been hidden and shown again, which repaints it
// whole: what the presents wrote piece by piece adds up to the picture.
void expect_pieces_add_up(Session& s) {
    ASSERT_TRUE(s.start_animation());
    sleep_for(milliseconds(600));
    s.x().type("f");
    std::optional<Picture> paused;
    ASSERT_TRUE(wait_until(
        [&] {
            const auto before = s.grab();
            sleep_for(milliseconds(150));
            paused = s.grab();
            return before && paused && *before == *paused;
        },
        kPictureTimeout))
        << "f should pause the animation";
    EXPECT_EQ(non_default_pixels(*paused), 0);
    ASSERT_TRUE(s.x().hide(s.window())) << "the window was not minimised";
    ASSERT_TRUE(s.x().show(s.window())) << "the window was not restored";
    // Shown again, the whole window is painted afresh from the screen.
    sleep_for(milliseconds(300));
    const auto repainted = s.wait_picture([](const Picture& p) { return lit_count(p) > 0; });
    ASSERT_TRUE(repainted);
    EXPECT_EQ(differing_pixels(*repainted, *paused), 0);
}

class Depth : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(X, Depth, ::testing::Values(24, 16, 15, 30),
                         [](const auto& param_info) { return std::to_string(param_info.param) + "Bits"; });

TEST_P(Depth, TitleExactAndAnimationPresentsAddUp) {
    SessionSetup setup;
    setup.xvfb.depth = GetParam();
    ::e2e::Session s(KAVORT_PROGRAM, setup);
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_TRUE(s.wait_title()) << "standard error: " << s.child().errors();
    expect_pieces_add_up(s);
    EXPECT_TRUE(s.child().running());
}

// An 8-bit palette-based screen cannot show the sixteen colors as they are:
// the program refuses it with a reason, as it does any display it cannot open.
TEST(Depth, EightBitsIsRefusedWithAReason) {
    Xvfb xvfb(XvfbSetup{1024, 768, 8});
    ASSERT_TRUE(xvfb.running()) << xvfb.error();
    Child child(KAVORT_PROGRAM, xvfb.display(), Child::Input::kDevNull);
    const auto status = child.wait_exit(kStartTimeout);
    ASSERT_TRUE(status) << "still running on an 8-bit screen";
    EXPECT_EQ(*status, 0);
    EXPECT_NE(child.output().find("this program runs on VGA 16 color only\n"), std::string::npos)
        << child.output();
    EXPECT_NE(child.errors().find("kavort: cannot open a window: the X screen has 8 bits a pixel"),
              std::string::npos)
        << child.errors();
}

TEST(SmallScreen, TheWindowFitsAndShowsTheWholePictureFilteredDown) {
    SessionSetup setup;
    setup.xvfb.width = 640;
    setup.xvfb.height = 400;
    ::e2e::Session s(KAVORT_PROGRAM, setup);
    ASSERT_TRUE(s.ok()) << s.error();
    XWindowAttributes a;
    ASSERT_TRUE(wait_until([&] { return s.x().grab_window(s.window()).has_value(); }, kPictureTimeout));
    ASSERT_NE(XGetWindowAttributes(s.x().display(), s.window(), &a), 0);
    EXPECT_GE(a.x, 0);
    EXPECT_GE(a.y, 0);
    EXPECT_LE(a.x + a.width, 640);
    EXPECT_LE(a.y + a.height, 400);
    EXPECT_EQ(a.width * 3, a.height * 4) << a.width << " x " << a.height;
    EXPECT_TRUE(shows_title_at(s, a.width, a.height));
}

TEST(SecondScreen, TheWindowOpensOnTheScreenDisplayNames) {
    SessionSetup setup;
    setup.xvfb.screens = 2;
    setup.xvfb.width = 800;
    setup.xvfb.height = 600;
    setup.screen = 1;
    ::e2e::Session s(KAVORT_PROGRAM, setup);  // finds the window on screen 1 only
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_TRUE(s.wait_title());
    const std::string first = s.display().substr(0, s.display().rfind('.')) + ".0";
    XClient screen0(first);
    ASSERT_TRUE(screen0.connected());
    EXPECT_FALSE(screen0.find_window_now(kWindowTitle)) << "a window on screen 0 as well";
}

// Alt+Enter asks the window manager for fullscreen, and the test grants it.
void go_fullscreen(Session& s, int width, int height) {
    ASSERT_TRUE(s.wait_title());
    ASSERT_TRUE(s.x().grant_fullscreen(
        s.window(), [&] { s.x().tap_with(XK_Alt_L, XK_Return); }, kPictureTimeout))
        << "no request for fullscreen";
    XWindowAttributes a{};
    EXPECT_TRUE(wait_until(
        [&] {
            return XGetWindowAttributes(s.x().display(), s.window(), &a) != 0 && a.width == width &&
                   a.height == height;
        },
        kPictureTimeout))
        << "window " << a.width << " x " << a.height;
}

struct FullCase {
    const char* name;
    int width, height;
    bool software_renderer;
};

class Fullscreen : public ::testing::TestWithParam<FullCase> {};

INSTANTIATE_TEST_SUITE_P(Sizes, Fullscreen,
                         ::testing::Values(FullCase{"Laptop", 1366, 768, false},
                                           FullCase{"Twice", 1280, 960, false},
                                           FullCase{"LaptopSoftwareRenderer", 1366, 768, true},
                                           FullCase{"TwiceSoftwareRenderer", 1280, 960, true}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The picture fills the height at 4:3, exactly as the scaler draws it; at
// 1280 x 960 that is 2x, each screen pixel a 2 x 2 block. The renderer path
// must give the same pixels as the window surface.
TEST_P(Fullscreen, FillsTheLargestFourToThreeAreaExactly) {
    const FullCase& c = GetParam();
    if (c.software_renderer) setenv("SDL_RENDER_DRIVER", "software", 1);
    SessionSetup setup;
    setup.xvfb.width = c.width;
    setup.xvfb.height = c.height;
    ::e2e::Session s(KAVORT_PROGRAM, setup);
    if (c.software_renderer) unsetenv("SDL_RENDER_DRIVER");
    ASSERT_TRUE(s.ok()) << s.error();
    go_fullscreen(s, c.width, c.height);
    EXPECT_TRUE(shows_title_at(s, c.width, c.height));
    if (c.width == 1280) {
        const auto p = s.grab();
        ASSERT_TRUE(p);
        EXPECT_EQ(differing_pixels(*p, title_picture()), 0);
    }
    const core::Placement place = core::place_picture(c.width, c.height);
    EXPECT_EQ(place.height, c.height);
    EXPECT_EQ(place.width * 3, place.height * 4);
}

TEST(SmallWindow, AWindowMadeSmallerThanThePictureShowsAllOfIt) {
    START_PROGRAM(s);
    ASSERT_TRUE(s.wait_title());
    s.x().resize(s.window(), 400, 300);
    EXPECT_TRUE(shows_title_at(s, 400, 300));
    // Wider than 4:3, between 1x and 2x, and all of it on the screen to be read.
    XMoveResizeWindow(s.x().display(), s.window(), 0, 0, 1000, 600);
    s.x().sync();
    EXPECT_TRUE(shows_title_at(s, 1000, 600));
}

}  // namespace
}  // namespace e2e
