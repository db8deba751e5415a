// Changes as fills of one pixel value: painting the fills planned for some
// rectangles of an image gives back exactly those pixels, runs join into
// taller rectangles, the byte counts pick fills for thin lines and images for
// busy pixels, and a plan that needs too many fills says so.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "x11/x_fills.h"

namespace {

constexpr int kWidth = 320, kHeight = 200;

struct Image {
    // Rows lie one after another without padding, so pixel (x, y) is at y * kWidth + x and the
    // pitch is 320 * 4 = 1280 bytes. The view points into this vector and holds only while the
    // vector is alive and not reallocated.
    std::vector<uint32_t> pixels = std::vector<uint32_t>(kWidth * kHeight, 0);
    core::OutputPixels view() {
        return core::OutputPixels{reinterpret_cast<uint8_t*>(pixels.data()), kWidth * 4, kWidth, kHeight,
                                  core::kRgb888};
    }
};

// `draw` starts from an all-zero (black) image. The rectangles of a case must not overlap, since
// the test fails on any pixel painted twice.
struct FillCase {
    const char* name;
    std::function<void(Image&)> draw;
    std::vector<core::Rect> rects;
    bool fills_cheaper;
    int most_fills;  // at most this many fills
};

std::vector<FillCase> cases() {
    return {
        {"DiagonalLine",
         [](Image& im) {
             // Runs from (30, 20) to (179, 169), corner to corner of the 150 x 150 rectangle. No
             // two rows split at the same x, so the bound allows three fills for each row.
             for (int i = 0; i < 150; ++i) im.pixels[(20 + i) * kWidth + 30 + i] = 0xFF00FF;
         },
         {{30, 20, 150, 150}},
         true,
         150 * 3},  // each row: black, the line's pixel, black
        {"TallVerticalLineIsOneFill",
         [](Image& im) {
             for (int y = 0; y < kHeight; ++y) im.pixels[y * kWidth + 100] = 0x00FF00;
         },
         {{100, 0, 1, kHeight}},
         true,
         1},
        {"BlockBesideBlackJoinsRows",
         [](Image& im) {
             // The rectangle covers x 40 to 99 and the block x 50 to 89, so each of the 30 rows
             // splits into black, block, black. Joined downwards that is 3 fills; unjoined it
             // would be 90.
             for (int y = 10; y < 40; ++y)
                 for (int x = 50; x < 90; ++x) im.pixels[y * kWidth + x] = 0x5555FF;
         },
         {{40, 10, 60, 30}},
         true,
         3},
        {"EveryPixelDifferentSendsTheImage",
         [](Image& im) {
             // The multiplier is odd, so different indices give different 32-bit values and no two
             // pixels can share a fill: 64 * 64 = 4096 of them.
             for (size_t i = 0; i < im.pixels.size(); ++i)
                 im.pixels[i] = static_cast<uint32_t>(i * 2654435761u);
         },
         {{0, 0, 64, 64}},
         false,
         64 * 64},
        {"SeveralRectanglesOfTwoColors",
         [](Image& im) {
             for (int x = 0; x < 200; ++x) im.pixels[5 * kWidth + x] = 0xFFFFFF;
             // Every second pixel is set, giving 200 runs of one pixel. With one run for the white
             // line and at most 10 for the untouched black rectangle, the bound is 211.
             for (int x = 0; x < 200; x += 2) im.pixels[150 * kWidth + x] = 0xAA0000;
         },
         {{0, 5, 200, 1}, {0, 150, 200, 1}, {250, 0, 10, 10}},
         true,
         1 + 200 + 10},
    };
}

// GoogleTest finds this by argument-dependent lookup and shows the case's name in its messages.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class Fills : public testing::TestWithParam<FillCase> {};

TEST_P(Fills, PaintBackExactlyTheRectanglesPixelsAndCostWhatTheyShould) {
    const FillCase& c = GetParam();
    Image image;
    c.draw(image);
    // plan_fills is given no capacity, so the buffer must have room for kMaxFills entries.
    std::vector<x11::Fill> fills(x11::kMaxFills);
    const int n =
        x11::plan_fills(image.view(), c.rects.data(), static_cast<int>(c.rects.size()), fills.data());
    // Stops here on a refused plan, because n is used as a count below.
    ASSERT_GE(n, 0);
    EXPECT_LE(n, c.most_fills);
    // Painted over garbage, the fills give the image inside the rectangles and nothing outside them.
    std::vector<uint32_t> painted(image.pixels.size(), 0xDEADBEEF);
    for (int i = 0; i < n; ++i) {
        const XRectangle& r = fills[static_cast<size_t>(i)].rect;
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x) {
                // A pixel that no longer holds the filler value was covered by an earlier fill, so
                // overlapping fills fail here even if they agree on the color.
                ASSERT_EQ(painted[y * kWidth + x], 0xDEADBEEF) << "painted twice at " << x << "," << y;
                painted[y * kWidth + x] = fills[static_cast<size_t>(i)].pixel;
            }
    }
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            bool inside = false;
            for (const core::Rect& r : c.rects)
                inside = inside || (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height);
            ASSERT_EQ(painted[y * kWidth + x], inside ? image.pixels[y * kWidth + x] : 0xDEADBEEF)
                << x << "," << y;
        }
    // Only which side is smaller is checked, not the byte counts themselves; the images are costed
    // at 4 bytes a pixel.
    const size_t fill_bytes = x11::fill_request_bytes(fills.data(), n);
    const size_t put_bytes = x11::put_request_bytes(c.rects.data(), static_cast<int>(c.rects.size()), 4);
    EXPECT_EQ(fill_bytes < put_bytes, c.fills_cheaper)
        << fill_bytes << " bytes of fills, " << put_bytes << " of images";
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(X, Fills, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<FillCase>& p) { return std::string(p.param.name); });

TEST(FillsPlan, MoreThanItHasRoomForIsRefused) {
    Image image;
    // Each pixel holds its own index, so neither neighbors in a row nor rows above each other can
    // join.
    for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<uint32_t>(i);
    std::vector<x11::Fill> fills(x11::kMaxFills);
    const core::Rect all{0, 0, kWidth, kHeight};  // 64000 values, one fill each
    EXPECT_EQ(x11::plan_fills(image.view(), &all, 1, fills.data()), -1);
}

TEST(FillsPlan, ImageRequestsCountTheirHeaderAndRowsPaddedToFourBytes) {
    // At 2 bytes a pixel the lone pixel's row is padded from 2 bytes to 4, so the total is 40 + 28
    // = 68.
    const core::Rect rects[] = {{0, 0, 3, 2}, {10, 10, 1, 1}};
    // 16 bits: rows of 6 bytes padded to 8.
    EXPECT_EQ(x11::put_request_bytes(rects, 2, 2), (24 + 8 * 2) + (24 + 4));
    // At 4 bytes a pixel rows need no padding: 3 * 4 = 12 bytes each, 48 + 28 = 76 in all.
    EXPECT_EQ(x11::put_request_bytes(rects, 2, 4), (24 + 12 * 2) + (24 + 4));
}

}  // namespace
