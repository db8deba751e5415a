// The X image output on a window of the test's own: what it puts is what the
// server shows, in the visual's format, only in the rectangles it is given;
// sizes change; failures say which call failed; visuals that cannot show the
// sixteen colors are refused with the reason.
//
// GoogleTest comes before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <string>

#include "x11/x_image_output.h"
#include "x_session.h"

namespace {

// A plain window of a private Xvfb, mapped, with a black background.
class XWindow {
public:
    explicit XWindow(int depth, int width = 200, int height = 150) : xvfb_(setup(depth)) {
        if (!xvfb_.running()) return;
        display_ = XOpenDisplay(xvfb_.display().c_str());
        if (display_ == nullptr) return;
        const int screen = DefaultScreen(display_);
        window_ =
            XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), 0, 0, BlackPixel(display_, screen));
        XMapWindow(display_, window_);
        XSync(display_, False);
        XWindowAttributes attributes;
        XGetWindowAttributes(display_, window_, &attributes);
        visual_ = attributes.visual;
        depth_ = attributes.depth;
    }
    ~XWindow() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    XWindow(const XWindow&) = delete;
    XWindow& operator=(const XWindow&) = delete;

    bool ready() const { return display_ != nullptr; }
    std::string error() const { return xvfb_.running() ? "cannot open " + xvfb_.display() : xvfb_.error(); }
    Display* display() const { return display_; }
    Window window() const { return window_; }
    Visual* visual() const { return visual_; }
    int depth() const { return depth_; }

    // The server's pixel at (x, y) of the window.
    unsigned long pixel(int x, int y) const {
        XImage* image = XGetImage(display_, window_, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) return ~0ul;
        const unsigned long value = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return value;
    }

private:
    static e2e::XvfbSetup setup(int depth) {
        e2e::XvfbSetup s;
        s.width = 320;
        s.height = 240;
        s.depth = depth;
        return s;
    }

    e2e::Xvfb xvfb_;
    Display* display_ = nullptr;
    Window window_ = 0;
    Visual* visual_ = nullptr;
    int depth_ = 0;
};

void fill(const core::OutputPixels& out, const core::Rect& r, uint32_t value) {
    for (int y = r.y; y < r.y + r.height; ++y) {
        uint8_t* row = out.pixels + static_cast<size_t>(y) * static_cast<size_t>(out.pitch);
        for (int x = r.x; x < r.x + r.width; ++x) {
            if (out.format.bytes_per_pixel == 4) {
                std::memcpy(row + x * 4, &value, 4);
            } else {
                const auto half = static_cast<uint16_t>(value);
                std::memcpy(row + x * 2, &half, 2);
            }
        }
    }
}

class ImageOutputDepth : public testing::TestWithParam<int> {};

TEST_P(ImageOutputDepth, PutsOnlyTheRectanglesGivenInTheVisualsFormat) {
    XWindow w(GetParam());
    ASSERT_TRUE(w.ready()) << w.error();
    ASSERT_EQ(w.depth(), GetParam());
    x11::XImageOutput output{};
    ASSERT_TRUE(x11::x_image_output_open(output, w.display(), w.window(), w.visual(), w.depth(), 200, 150))
        << output.failure.call << ": " << output.failure.reason;
    core::OutputPixels out{};
    ASSERT_TRUE(x11::x_image_output_pixels(output, out));
    EXPECT_EQ(out.width, 200);
    EXPECT_EQ(out.height, 150);
    ASSERT_TRUE(core::format_supported(out.format));
    EXPECT_EQ(out.format.red_mask, w.visual()->red_mask);
    EXPECT_EQ(out.format.blue_mask, w.visual()->blue_mask);

    // The whole image written, two rectangles of it put.
    const uint32_t orange = core::pack_rgb888(out.format, 0xFFAA00);
    const uint32_t blue = core::pack_rgb888(out.format, 0x0055FF);
    fill(out, core::Rect{0, 0, 200, 150}, orange);
    fill(out, core::Rect{150, 100, 50, 50}, blue);
    const core::Rect put[] = {{10, 20, 30, 40}, {150, 100, 50, 50}};
    x11::x_image_output_put(output, put, 2);
    XSync(w.display(), False);

    EXPECT_EQ(w.pixel(10, 20), orange);
    EXPECT_EQ(w.pixel(39, 59), orange);
    EXPECT_EQ(w.pixel(199, 149), blue);
    EXPECT_EQ(w.pixel(150, 100), blue);
    // Written into the image but not put: the window still shows its background.
    EXPECT_EQ(w.pixel(40, 20), 0u);
    EXPECT_EQ(w.pixel(10, 60), 0u);
    EXPECT_EQ(w.pixel(149, 149), 0u);
    x11::x_image_output_close(output);
    EXPECT_EQ(output.gc, nullptr);
}

INSTANTIATE_TEST_SUITE_P(X, ImageOutputDepth, testing::Values(16, 24, 30),
                         [](const testing::TestParamInfo<int>& p) {
                             return std::to_string(p.param) + "Bits";
                         });

TEST(ImageOutput, ResizeGivesAFreshImageAndAFailureIsReportedUntilOneSucceeds) {
    XWindow w(24);
    ASSERT_TRUE(w.ready()) << w.error();
    x11::XImageOutput output{};
    ASSERT_TRUE(x11::x_image_output_open(output, w.display(), w.window(), w.visual(), w.depth(), 200, 150));
    core::OutputPixels out{};
    ASSERT_TRUE(x11::x_image_output_pixels(output, out));
    fill(out, core::Rect{0, 0, 200, 150}, 0xFFFFFF);

    // The same size keeps the image and its pixels.
    ASSERT_TRUE(x11::x_image_output_resize(output, 200, 150));
    core::OutputPixels same{};
    ASSERT_TRUE(x11::x_image_output_pixels(output, same));
    EXPECT_EQ(same.pixels[0], 0xFF);

    // Another size: a new image of it, black.
    ASSERT_TRUE(x11::x_image_output_resize(output, 120, 90));
    core::OutputPixels resized{};
    ASSERT_TRUE(x11::x_image_output_pixels(output, resized));
    EXPECT_EQ(resized.width, 120);
    EXPECT_EQ(resized.height, 90);
    EXPECT_GE(resized.pitch, 120 * 4);
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 120 * 4; ++x) {
            ASSERT_EQ(resized.pixels[y * resized.pitch + x], 0) << x << "," << y;
        }
    }

    // No image can be made: the call is named, and there are no pixels until a size works.
    EXPECT_FALSE(x11::x_image_output_resize(output, 0, 90));
    ASSERT_NE(output.failure.call, nullptr);
    EXPECT_STREQ(output.failure.call, "XCreateImage");
    EXPECT_NE(output.failure.reason, nullptr);
    EXPECT_FALSE(x11::x_image_output_pixels(output, resized));
    x11::x_image_output_put(output, nullptr, 0);  // nothing to put, and no fault
    ASSERT_TRUE(x11::x_image_output_resize(output, 64, 48));
    ASSERT_TRUE(x11::x_image_output_pixels(output, resized));
    EXPECT_EQ(resized.width, 64);

    // Opening at a size that cannot be made holds nothing.
    x11::XImageOutput refused{};
    EXPECT_FALSE(x11::x_image_output_open(refused, w.display(), w.window(), w.visual(), w.depth(), 200, -1));
    EXPECT_STREQ(refused.failure.call, "XCreateImage");
    EXPECT_EQ(refused.gc, nullptr);
    EXPECT_EQ(refused.image, nullptr);
    x11::x_image_output_close(output);
}

TEST(ImageOutput, VisualsThatCannotShowSixteenColorsAreRefusedWithTheReason) {
    XWindow palette(8);
    ASSERT_TRUE(palette.ready()) << palette.error();
    char reason[160] = "";
    EXPECT_FALSE(x11::visual_usable(palette.visual(), palette.depth(), reason, sizeof reason));
    EXPECT_STREQ(
        reason,
        "the X screen has 8 bits a pixel (a palette): 16 colors need a TrueColor visual of 15 bits or "
        "more");

    Visual true_color{};
    true_color.c_class = TrueColor;
    EXPECT_FALSE(x11::visual_usable(&true_color, 12, reason, sizeof reason));
    EXPECT_STREQ(reason,
                 "the X screen has 12 bits a pixel: 16 colors need a TrueColor visual of 15 bits or more");
    EXPECT_TRUE(x11::visual_usable(&true_color, 15, reason, sizeof reason));
    Visual direct{};
    direct.c_class = DirectColor;
    EXPECT_TRUE(x11::visual_usable(&direct, 24, reason, sizeof reason));
    Visual gray{};
    gray.c_class = StaticGray;
    EXPECT_FALSE(x11::visual_usable(&gray, 24, reason, sizeof reason));
}

}  // namespace
