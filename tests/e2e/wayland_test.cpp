// The program on a Wayland-only desktop: a headless sway of the test's own,
// at output scales 1 and 2. SDL 2.26 cannot take keys from a virtual
// keyboard there, so the line comes from standard input and the window is
// closed through the compositor.
#include <string>

#include "e2e_test.h"
#include "wayland_session.h"

namespace e2e {
namespace {

constexpr int kOutputWidth = 1024, kOutputHeight = 768;

class Wayland : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Sway, Wayland, ::testing::Values(1, 2),
                         [](const auto& param_info) { return "Scale" + std::to_string(param_info.param); });

// The window fills the output (sway tiles it, without borders), so the output
// shows exactly the picture at the output's size in pixels, whatever the
// scale: the program draws in physical pixels.
TEST_P(Wayland, TitleExactThenAnimatesFromStandardInputAndACloseEndsIt) {
    Sway sway(kOutputWidth, kOutputHeight, GetParam());
    ASSERT_TRUE(sway.running()) << sway.error();
    Child::Streams streams(Child::Input::kPipe);
    streams.environment = sway.client_environment();
    // Under AddressSanitizer: SDL's Wayland driver loads Mesa's EGL for the
    // window and unloads it on the way out, and the blocks EGL leaves are
    // reported from a library that is gone, which no suppression can name.
    // The X sessions check the program's own leaks.
    streams.environment.push_back("ASAN_OPTIONS=detect_leaks=0");
    Child child(KAVORT_PROGRAM, "", streams);
    ASSERT_TRUE(child.started());

    const Image title = scaled_picture(title_picture(), kOutputWidth, kOutputHeight);
    std::optional<Image> shot;
    const bool shown = wait_until(
        [&] {
            shot = sway.screenshot();
            return shot && differing_pixels(*shot, title) == 0;
        },
        kStartTimeout, milliseconds(50));
    ASSERT_TRUE(shown) << (shot ? std::to_string(differing_pixels(*shot, title)) + " pixels differ"
                                : "no screenshot")
                       << "; standard error: " << child.errors();

    ASSERT_TRUE(child.write_input("\n"));
    std::optional<Image> first;
    EXPECT_TRUE(wait_until(
        [&] {
            const auto now = sway.screenshot();
            if (!now || differing_pixels(*now, title) == 0) return false;
            if (!first) {
                first = now;
                return false;
            }
            return differing_pixels(*now, *first) > 0;
        },
        kPictureTimeout, milliseconds(50)))
        << "the animation should run after the piped line";
    EXPECT_TRUE(child.running());

    ASSERT_TRUE(sway.close_window(kWindowTitle));
    const auto status = child.wait_exit(milliseconds(10000));
    ASSERT_TRUE(status) << "still running after the window was closed";
    EXPECT_EQ(*status, 0) << "standard error: " << child.errors();
    EXPECT_EQ(child.output(), title_output());
}

}  // namespace
}  // namespace e2e
