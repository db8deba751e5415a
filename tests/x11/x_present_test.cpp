// The X image output's presents on a window of the test's own, on each of its
// paths: an image of the whole window shared with the server (MIT-SHM) or
// sent through the connection, and a window too large for that drawn band by
// band. Whatever the path, the window ends up with the pixels the core's
// presenter writes into memory, and a band holds no more than its budget.
//
// GoogleTest comes before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/output.h"
#include "core/screen.h"
#include "x11/x_image_output.h"
#include "x_session.h"

namespace {

struct PresentCase {
    const char* name;
    int depth;
    bool shared_memory;  // the server offers MIT-SHM
    int width, height;   // the window
    bool banded;         // what the output should make of it
};

void PrintTo(const PresentCase& c, std::ostream* os) { *os << c.name; }

class XPresent : public testing::TestWithParam<PresentCase> {};

// The screen after `step` of the lines and text the test draws.
void draw_step(core::Screen& s, int step) {
    core::screen_set_color(s, static_cast<int16_t>(1 + step * 4));
    core::screen_move_to(s, static_cast<int16_t>(step * 97 % 640), static_cast<int16_t>(step * 61 % 480));
    core::screen_line_to(s, static_cast<int16_t>(639 - step * 53), static_cast<int16_t>(479 - step * 37));
    core::screen_line_to(s, static_cast<int16_t>(step * 11), 479);
    if (step == 1) core::screen_draw_text(s, "KAVORT", 6);
}

TEST_P(XPresent, TheWindowShowsWhatThePresenterWritesOnEveryPath) {
    const PresentCase& c = GetParam();
    e2e::XvfbSetup setup;
    setup.width = std::max(c.width, 640);
    setup.height = std::max(c.height, 480);
    setup.depth = c.depth;
    setup.shared_memory = c.shared_memory;
    setup.window_manager = false;
    e2e::Xvfb xvfb(setup);
    ASSERT_TRUE(xvfb.running()) << xvfb.error();
    Display* display = XOpenDisplay(xvfb.display().c_str());
    ASSERT_NE(display, nullptr);
    const int screen_number = DefaultScreen(display);
    const Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen_number), 0, 0, static_cast<unsigned>(c.width),
                            static_cast<unsigned>(c.height), 0, 0, WhitePixel(display, screen_number));
    XMapWindow(display, window);
    XSync(display, False);
    XWindowAttributes attributes;
    ASSERT_NE(XGetWindowAttributes(display, window, &attributes), 0);

    x11::XImageOutput output{};
    ASSERT_TRUE(x11::x_image_output_open(output, display, window, attributes.visual, attributes.depth,
                                         c.width, c.height))
        << output.failure.call << ": " << output.failure.reason;
    EXPECT_EQ(output.banded, c.banded);
    EXPECT_EQ(output.shm.shmaddr != nullptr, c.shared_memory && !c.banded);
    const size_t image_bytes =
        static_cast<size_t>(output.image->bytes_per_line) * static_cast<size_t>(output.image->height);
    EXPECT_LE(image_bytes, c.banded ? x11::kBandBytes : x11::kKeptImageBytes);

    // The same screen presented into memory, in the window's own format.
    const core::PixelFormat format{output.image->bits_per_pixel / 8,
                                   static_cast<uint32_t>(attributes.visual->red_mask),
                                   static_cast<uint32_t>(attributes.visual->green_mask),
                                   static_cast<uint32_t>(attributes.visual->blue_mask), 0};
    const int pitch = c.width * format.bytes_per_pixel;
    std::vector<uint8_t> memory(static_cast<size_t>(pitch) * static_cast<size_t>(c.height));
    const core::OutputPixels expected{memory.data(), pitch, c.width, c.height, format};
    auto shown = std::make_unique<core::Screen>();
    auto written = std::make_unique<core::Screen>();
    core::screen_reset(*shown);
    core::screen_reset(*written);
    auto to_window = std::make_unique<core::Presenter>();
    auto to_memory = std::make_unique<core::Presenter>();
    core::presenter_reset(*to_window);
    core::presenter_reset(*to_memory);
    std::vector<core::Rect> rects(core::kMaxRects);

    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        draw_step(*shown, step);
        draw_step(*written, step);
        EXPECT_GT(x11::x_image_output_present(output, *shown, *to_window), 0);
        core::present_screen(*written, *to_memory, expected, rects.data());
        XSync(display, False);
        XImage* grab = XGetImage(display, window, 0, 0, static_cast<unsigned>(c.width),
                                 static_cast<unsigned>(c.height), AllPlanes, ZPixmap);
        ASSERT_NE(grab, nullptr);
        int wrong = 0, first_x = -1, first_y = -1;
        for (int y = 0; y < c.height; ++y) {
            const uint8_t* row = memory.data() + static_cast<size_t>(y) * static_cast<size_t>(pitch);
            for (int x = 0; x < c.width; ++x) {
                uint32_t want = 0;
                if (format.bytes_per_pixel == 2) {
                    want = static_cast<uint32_t>(row[2 * x] | row[2 * x + 1] << 8);
                } else {
                    std::memcpy(&want, row + 4 * x, 4);
                }
                if (XGetPixel(grab, x, y) != want && wrong++ == 0) {
                    first_x = x;
                    first_y = y;
                }
            }
        }
        XDestroyImage(grab);
        EXPECT_EQ(wrong, 0) << "pixels unlike the presenter's, the first at " << first_x << "," << first_y;
    }
    // Nothing changed: nothing sent.
    EXPECT_EQ(x11::x_image_output_present(output, *shown, *to_window), 0);
    x11::x_image_output_close(output);
    XCloseDisplay(display);
}

INSTANTIATE_TEST_SUITE_P(
    X, XPresent,
    testing::Values(PresentCase{"SharedWindowImage24", 24, true, 640, 480, false},
                    PresentCase{"SentWindowImage24", 24, false, 640, 480, false},
                    PresentCase{"SentBetweenMultiples24", 24, false, 800, 560, false},
                    PresentCase{"SharedWindowImage16", 16, true, 800, 600, false},
                    PresentCase{"SharedWindowImage30", 30, true, 700, 500, false},
                    PresentCase{"BandsAtFourTimes24", 24, true, 2560, 1920, true},
                    PresentCase{"BandsAtTwiceWithoutSharedMemory16", 16, false, 1280, 960, true},
                    PresentCase{"BandsBetweenMultiples16", 16, true, 1500, 1100, true},
                    PresentCase{"BandsWithoutSharedMemory30", 30, false, 1400, 1300, true}),
    [](const testing::TestParamInfo<PresentCase>& p) { return std::string(p.param.name); });

}  // namespace
