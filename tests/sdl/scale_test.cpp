// Placing the picture in an output of any size and scaling it into a window
// surface of any pitch.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "screen.h"
#include "sdl_scale.h"

namespace {

using sdl_backend::Placement;
using sdl_backend::place_picture;

struct PlaceCase {
    int width, height;
    Placement expected;
};

TEST(PlacePicture, WholeMultiplesCentredOrFittedAtFourToThree) {
    const PlaceCase cases[] = {
        {640, 480, {0, 0, 640, 480, 1}},
        {1280, 960, {0, 0, 1280, 960, 2}},
        {1279, 960, {319, 240, 640, 480, 1}},  // one pixel short of 2x
        {1920, 1080, {320, 60, 1280, 960, 2}},  // borders on all sides
        {2560, 1440, {320, 0, 1920, 1440, 3}},
        {1000, 800, {180, 160, 640, 480, 1}},
        {900, 400, {183, 0, 533, 400, 0}},  // below 1x: bars left and right
        {400, 900, {0, 300, 400, 300, 0}},  // below 1x: bars above and below
        {320, 240, {0, 0, 320, 240, 0}},
        {1, 1, {0, 0, 1, 0, 0}},
    };
    for (const PlaceCase& c : cases) {
        const Placement p = place_picture(c.width, c.height);
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
        EXPECT_EQ(p.width, c.expected.width);
        EXPECT_EQ(p.height, c.expected.height);
        EXPECT_EQ(p.scale, c.expected.scale);
        EXPECT_LE(p.x + p.width, c.width);
        EXPECT_LE(p.y + p.height, c.height);
    }
}

uint8_t pattern(int x, int y) { return static_cast<uint8_t>((x * 7 + y * 3 + x / 5) & 15); }

// Every output pixel is the palette color of its source pixel, and nothing
// outside the picture's rectangle is written, for the unrolled scales and the
// general one, on a surface wider than the picture.
TEST(ScreenToRgb888Scaled, EachPixelBecomesABlockAndNothingElseIsTouched) {
    static core::Screen screen;
    core::screen_reset(screen);
    for (int y = 0; y < core::kScreenHeight; ++y) {
        for (int x = 0; x < core::kScreenWidth; ++x) screen.pixels[y][x] = pattern(x, y);
    }
    core::screen_remap(screen, 9, 1 + 2 * 256 + 3 * 65536);

    constexpr uint32_t kGuard = 0xDEADBEEF;
    constexpr int kMargin = 3;
    for (int scale : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        const int pitch = core::kScreenWidth * scale + 2 * kMargin + 1;
        const int rows = core::kScreenHeight * scale + 2 * kMargin;
        std::vector<uint32_t> out(static_cast<size_t>(pitch) * rows, kGuard);
        sdl_backend::screen_to_rgb888_scaled(screen, &out[kMargin * pitch + kMargin], pitch, scale);

        int wrong = 0;
        for (int y = 0; y < rows && wrong < 5; ++y) {
            for (int x = 0; x < pitch && wrong < 5; ++x) {
                const int px = x - kMargin, py = y - kMargin;
                const bool inside = px >= 0 && py >= 0 && px < core::kScreenWidth * scale &&
                                    py < core::kScreenHeight * scale;
                const uint32_t want =
                    inside ? core::palette_to_rgb888(screen.palette[pattern(px / scale, py / scale)])
                           : kGuard;
                if (out[static_cast<size_t>(y) * pitch + x] != want) {
                    ++wrong;
                    ADD_FAILURE() << "at (" << x << ", " << y << "): " << std::hex
                                  << out[static_cast<size_t>(y) * pitch + x] << " != " << want;
                }
            }
        }
    }
}

}  // namespace
