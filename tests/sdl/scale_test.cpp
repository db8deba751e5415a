// Placing the picture in an output of any size and scaling it into a window
// surface of any pitch.
#include <algorithm>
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

constexpr uint32_t kGuard = 0xDEADBEEF;
constexpr int kMargin = 3;

// An output surface wider and taller than the scaled picture, filled with a
// guard value, with the picture placed kMargin pixels in from the top left.
struct Output {
    int scale, pitch, rows;
    std::vector<uint32_t> pixels;
    sdl_backend::Shown shown{};

    explicit Output(int s)
        : scale(s),
          pitch(core::kScreenWidth * s + 2 * kMargin + 1),
          rows(core::kScreenHeight * s + 2 * kMargin),
          pixels(static_cast<size_t>(pitch) * rows, kGuard) {}

    uint32_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * pitch + x]; }
    uint32_t* picture() { return &at(kMargin, kMargin); }
    sdl_backend::Box refresh(const core::Screen& s) {
        return sdl_backend::screen_to_rgb888_scaled(s, shown, picture(), pitch, scale);
    }

    // Every pixel of the picture shows the palette color of its screen pixel and
    // every pixel around it still holds the guard. Stops after a few mismatches.
    void expect_shows(const core::Screen& s) {
        int wrong = 0;
        for (int y = 0; y < rows && wrong < 5; ++y) {
            for (int x = 0; x < pitch && wrong < 5; ++x) {
                const int px = x - kMargin, py = y - kMargin;
                const bool inside = px >= 0 && py >= 0 && px < core::kScreenWidth * scale &&
                                    py < core::kScreenHeight * scale;
                const uint32_t want =
                    inside ? core::palette_to_rgb888(s.palette[s.pixels[py / scale][px / scale]])
                           : kGuard;
                if (at(x, y) != want) {
                    ++wrong;
                    ADD_FAILURE() << "at (" << x << ", " << y << "): " << std::hex << at(x, y)
                                  << " != " << want;
                }
            }
        }
    }
};

class ScreenToRgb888Scaled : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        core::screen_reset(screen);
        for (int y = 0; y < core::kScreenHeight; ++y) {
            for (int x = 0; x < core::kScreenWidth; ++x) screen.pixels[y][x] = pattern(x, y);
        }
        core::screen_remap(screen, 9, 1 + 2 * 256 + 3 * 65536);
    }
    static core::Screen screen;
};

core::Screen ScreenToRgb888Scaled::screen;

// Scales 1 to 4 are unrolled, 5 takes the general path.
INSTANTIATE_TEST_SUITE_P(Scales, ScreenToRgb888Scaled, testing::Values(1, 2, 3, 4, 5));

TEST_P(ScreenToRgb888Scaled, FullWriteMakesEachPixelABlockAndTouchesNothingElse) {
    Output out(GetParam());
    const sdl_backend::Box box = out.refresh(screen);
    out.expect_shows(screen);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, core::kScreenWidth - 1);
    EXPECT_EQ(box.bottom, core::kScreenHeight - 1);
}

TEST_P(ScreenToRgb888Scaled, LaterWritesRewriteTheChangedSegmentsOnly) {
    const int scale = GetParam();
    Output out(scale);
    out.refresh(screen);

    const sdl_backend::Box none = out.refresh(screen);
    EXPECT_LT(none.right, none.left) << "nothing changed, yet something was written";

    // Changed pixels at both ends of a row and in a row of their own.
    const int changed[][2] = {{0, 17}, {639, 17}, {300, 200}, {301, 200}, {5, 479}};
    for (const auto& p : changed) {
        uint8_t& pixel = screen.pixels[p[1]][p[0]];
        pixel = static_cast<uint8_t>((pixel + 1) & 15);
    }
    // A block that did not change, marked where only a needless write would repaint it.
    uint32_t& untouched = out.at(kMargin + 101 * scale - 1, kMargin + 101 * scale - 1);
    untouched = kGuard;

    const sdl_backend::Box box = out.refresh(screen);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 17);
    EXPECT_EQ(box.right, 639);
    EXPECT_EQ(box.bottom, 479);
    EXPECT_EQ(untouched, kGuard);
    untouched = core::palette_to_rgb888(screen.palette[screen.pixels[100][100]]);
    out.expect_shows(screen);

    // A new palette color reaches every block of that index.
    core::screen_remap(screen, 9, 63);
    out.refresh(screen);
    out.expect_shows(screen);

    // An output that no longer shows what was written is written whole.
    std::fill(out.pixels.begin(), out.pixels.end(), kGuard);
    out.shown.valid = false;
    const sdl_backend::Box all = out.refresh(screen);
    EXPECT_EQ(all.right - all.left + 1, core::kScreenWidth);
    EXPECT_EQ(all.bottom - all.top + 1, core::kScreenHeight);
    out.expect_shows(screen);
}

}  // namespace
