/*
 * Draws segments with core::raster_line into a picture held between guard bytes and compares the
 * result with slower, independent answers. Segments short enough to walk are checked pixel for
 * pixel against an integer walk; those reaching the int32 limits are measured against the exact
 * line in long double. Other tests draw in a color and then in index 0, so that whatever is left
 * over shows a difference between two pixel sets. The overload that also marks row segments is
 * compared with the plain one. Random segments come from fixed seeds, and each test builds its own
 * buffers, so none depends on another having run.
 */
#include "core/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "screen_fixture.h"

namespace {

using core::kScreenHeight;
using core::kScreenWidth;
using core::raster_line;

// Both end points belong to the segment, and they may come in either order.
struct Segment {
    int32_t x0, y0, x1, y1;
};

// The screen between two guard areas, so a write just outside the pixel array shows.
struct GuardedPixels {
    // At 640 bytes a row, each guard catches stray writes up to a little over six rows away from
    // the picture.
    uint8_t before[4096];
    uint8_t pixels[kScreenHeight][kScreenWidth];
    uint8_t after[4096];
};

// Differs from every index these tests draw with (0 to 13), so a stray pixel cannot pass for an
// untouched guard byte.
constexpr uint8_t kGuard = 0xA5;

// Lives on the heap because the picture alone takes 640 x 480 bytes, much for a stack frame.
std::unique_ptr<GuardedPixels> make_guarded() {
    auto g = std::make_unique<GuardedPixels>();
    std::memset(g->before, kGuard, sizeof g->before);
    std::memset(g->pixels, 0, sizeof g->pixels);
    std::memset(g->after, kGuard, sizeof g->after);
    return g;
}

// One index serves both guards because they have the same size.
bool guards_intact(const GuardedPixels& g) {
    for (size_t i = 0; i < sizeof g.before; ++i)
        if (g.before[i] != kGuard || g.after[i] != kGuard) return false;
    return true;
}

// Every on-screen pixel of the segment, from a plain unclipped walk of the whole
// segment: one pixel per step of the longer axis, the other coordinate the exact
// line rounded to nearest with halves upwards, walked from the end with the
// smaller major coordinate.
std::vector<std::pair<int, int>> reference_pixels(Segment s) {
    // The loop below visits every step, on screen or not, so this suits only segments of moderate
    // length; the tests pass coordinates within int16 or close to zero.
    std::vector<std::pair<int, int>> out;
    const int64_t dx = int64_t{s.x1} - s.x0, dy = int64_t{s.y1} - s.y0;
    // On a tie x is the major axis. The longer axis has length zero only when the segment is a
    // single point.
    const bool x_major = std::llabs(dx) >= std::llabs(dy);
    int64_t a0 = x_major ? s.x0 : s.y0, b0 = x_major ? s.y0 : s.x0;
    int64_t a1 = x_major ? s.x1 : s.y1, b1 = x_major ? s.y1 : s.x1;
    // After the swap da is not negative, which both the ascending loop and the rounding division
    // rely on.
    if (a0 > a1) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    const int64_t da = a1 - a0, db = b1 - b0;
    for (int64_t a = a0; a <= a1; ++a) {
        int64_t b = b0;
        if (da != 0) {
            // The offset floor((a - a0) * db / da + 1/2) as a single fraction, num over 2 * da, so
            // no floating point is involved.
            const int64_t num = 2 * (a - a0) * db + da;
            // C++ division truncates towards zero, so a negative num needs its own form to round
            // down. From (0,0) to (4,-2), a = 3 gives num = -8 and -((8 + 7) / 8) = -1: the exact
            // -1.5 goes upwards. At a = 1 num is 0, so -0.5 becomes 0.
            b += num >= 0 ? num / (2 * da) : -((-num + 2 * da - 1) / (2 * da));
        }
        const int64_t x = x_major ? a : b, y = x_major ? b : a;
        if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) out.emplace_back(int(x), int(y));
    }
    return out;
}

// Orders by row, then column, the order in which set_pixels scans, so a walk along either axis can
// be compared with it.
std::vector<std::pair<int, int>> sorted(std::vector<std::pair<int, int>> v) {
    std::sort(v.begin(), v.end(),
              [](auto a, auto b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
    return v;
}

// True when no pixel is set in the rows y_lo..y_hi (clamped to the screen).
bool rows_zero(const uint8_t (*pixels)[kScreenWidth], int64_t y_lo = 0, int64_t y_hi = kScreenHeight - 1) {
    static const uint8_t zero_row[kScreenWidth] = {};
    // Rows wholly off the screen leave nothing to loop over and count as empty: 600..700 would run
    // from 600 to 479.
    for (int64_t y = std::max<int64_t>(y_lo, 0); y <= std::min<int64_t>(y_hi, kScreenHeight - 1); ++y)
        if (std::memcmp(pixels[y], zero_row, sizeof zero_row) != 0) return false;
    return true;
}

bool all_zero(const uint8_t (*pixels)[kScreenWidth]) { return rows_zero(pixels); }

std::vector<std::pair<int, int>> set_pixels(const uint8_t (*pixels)[kScreenWidth]) {
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < kScreenHeight; ++y) {
        // Most rows are empty in a picture of one flat or short line, and one memcmp is much
        // cheaper than testing each pixel.
        if (rows_zero(pixels, y, y)) continue;
        for (int x = 0; x < kScreenWidth; ++x)
            if (pixels[y][x]) out.emplace_back(x, y);
    }
    return out;
}

// The bounds are inclusive. The four draws are separate statements, so the generator is always
// used in the order x0, y0, x1, y1.
Segment random_segment(std::mt19937& rng, int32_t lo_x, int32_t hi_x, int32_t lo_y, int32_t hi_y) {
    std::uniform_int_distribution<int32_t> dx(lo_x, hi_x), dy(lo_y, hi_y);
    Segment s;
    s.x0 = dx(rng);
    s.y0 = dy(rng);
    s.x1 = dx(rng);
    s.y1 = dy(rng);
    return s;
}

TEST(Raster, EitherOrderGivesTheSamePixels) {
    auto g = make_guarded();
    std::mt19937 rng(12345);
    for (int i = 0; i < 4000; ++i) {
        // Mostly on screen, a quarter of them reaching far off it.
        Segment s =
            i % 4 ? random_segment(rng, -20, 660, -20, 500) : random_segment(rng, -5000, 5000, -5000, 5000);
        // Drawing one way and erasing the other way leaves nothing only when the
        // first set is inside the second; both ways round makes them equal.
        raster_line(g->pixels, s.x0, s.y0, s.x1, s.y1, 1);
        // The picture is not cleared between passes: each pass has to end with nothing set, and
        // the next one starts from that.
        raster_line(g->pixels, s.x1, s.y1, s.x0, s.y0, 0);
        // Looking only at the rows between the end points keeps 4000 passes quick; the check after
        // the loop covers the whole picture.
        const int32_t y_lo = std::min(s.y0, s.y1), y_hi = std::max(s.y0, s.y1);
        ASSERT_TRUE(rows_zero(g->pixels, y_lo, y_hi))
            << "forward not inside backward: " << s.x0 << "," << s.y0 << " " << s.x1 << "," << s.y1;
        raster_line(g->pixels, s.x1, s.y1, s.x0, s.y0, 1);
        raster_line(g->pixels, s.x0, s.y0, s.x1, s.y1, 0);
        ASSERT_TRUE(rows_zero(g->pixels, y_lo, y_hi))
            << "backward not inside forward: " << s.x0 << "," << s.y0 << " " << s.x1 << "," << s.y1;
    }
    EXPECT_TRUE(all_zero(g->pixels));
    EXPECT_TRUE(guards_intact(*g));
}

TEST(Raster, MatchesAnUnclippedWalkOnScreenAndOffIt) {
    auto g = make_guarded();
    std::mt19937 rng(777);
    for (int i = 0; i < 400; ++i) {
        // Odd passes stay wholly on the screen, even ones mostly need clipping, and both ranges
        // are short enough for the reference walk.
        Segment s = i % 2 ? random_segment(rng, 0, kScreenWidth - 1, 0, kScreenHeight - 1)
                          : random_segment(rng, -3000, 3600, -3000, 3500);
        std::memset(g->pixels, 0, sizeof g->pixels);
        raster_line(g->pixels, s.x0, s.y0, s.x1, s.y1, 9);
        ASSERT_EQ(sorted(set_pixels(g->pixels)), sorted(reference_pixels(s)))
            << s.x0 << "," << s.y0 << " " << s.x1 << "," << s.y1;
    }
    EXPECT_TRUE(guards_intact(*g));
}

TEST(Raster, EndPointsAndSinglePixels) {
    auto g = make_guarded();
    const Segment cases[] = {
        {10, 10, 10, 10},   {0, 0, 639, 479},   {639, 0, 0, 479},     {5, 7, 6, 200},   {300, 2, 17, 3},
        {0, 479, 639, 479}, {639, 0, 639, 479}, {100, 100, 101, 101}, {320, 240, 0, 0},
    };
    // All these end points must be on the screen, since they index the picture directly below. For
    // {5, 7, 6, 200} the longer axis spans 193, so 194 pixels are expected.
    for (const Segment& s : cases) {
        std::memset(g->pixels, 0, sizeof g->pixels);
        raster_line(g->pixels, s.x0, s.y0, s.x1, s.y1, 4);
        EXPECT_EQ(g->pixels[s.y0][s.x0], 4) << s.x0 << "," << s.y0;
        EXPECT_EQ(g->pixels[s.y1][s.x1], 4) << s.x1 << "," << s.y1;
        // One pixel per step of the longer axis, so the count is that length + 1.
        const size_t expected = size_t(std::max(std::abs(s.x1 - s.x0), std::abs(s.y1 - s.y0))) + 1;
        EXPECT_EQ(set_pixels(g->pixels).size(), expected)
            << s.x0 << "," << s.y0 << " " << s.x1 << "," << s.y1;
    }
    // A point off the screen draws nothing.
    std::memset(g->pixels, 0, sizeof g->pixels);
    // Each point is one step outside. Written unclipped, (-1, 0) would hit the last byte of the
    // guard before the picture, and (640, 479) and (0, 480) both the first byte of the guard after
    // it, so the guard check matters here as much as the empty picture.
    raster_line(g->pixels, -1, 0, -1, 0, 4);
    raster_line(g->pixels, 640, 479, 640, 479, 4);
    raster_line(g->pixels, 0, 480, 0, 480, 4);
    EXPECT_TRUE(all_zero(g->pixels));
    EXPECT_TRUE(guards_intact(*g));
}

TEST(Raster, ErasingInIndexZeroRemovesEveryPixelAlsoAcrossOtherLines) {
    auto scratch = make_guarded();
    auto g = make_guarded();
    std::mt19937 rng(99);
    for (int i = 0; i < 100; ++i) {
        // A busy picture of other lines, some of them crossing the one under test.
        std::memset(g->pixels, 0, sizeof g->pixels);
        for (int k = 0; k < 12; ++k) {
            Segment o = random_segment(rng, -100, 740, -100, 580);
            // Colors 1 to 12, so none of the other lines shares the 13 used for the segment under
            // test.
            raster_line(g->pixels, o.x0, o.y0, o.x1, o.y1, uint8_t(1 + k % 15));
        }
        // A copy of the picture before the segment is drawn, to tell what the untouched pixels
        // must still hold.
        std::vector<uint8_t> before(&g->pixels[0][0], &g->pixels[0][0] + sizeof g->pixels);
        Segment s = random_segment(rng, -100, 740, -100, 580);
        std::memset(scratch->pixels, 0, sizeof scratch->pixels);
        // Drawn alone, the segment serves as a mask of the pixels it owns.
        raster_line(scratch->pixels, s.x0, s.y0, s.x1, s.y1, 1);

        raster_line(g->pixels, s.x0, s.y0, s.x1, s.y1, 13);
        raster_line(g->pixels, s.x0, s.y0, s.x1, s.y1, 0);
        // Counts a differing row as one in the rows the segment missed and single pixels
        // elsewhere; only zero or not matters.
        int wrong = 0;
        for (int y = 0; y < kScreenHeight; ++y) {
            const uint8_t* was = &before[size_t(y) * kScreenWidth];
            if (rows_zero(scratch->pixels, y, y)) {  // the segment missed this row: it is unchanged
                wrong += std::memcmp(g->pixels[y], was, kScreenWidth) != 0;
                continue;
            }
            // Erasing does not bring back what was underneath: where the segment crossed a line of
            // color 5 the pixel must be 0, while its neighbors off the segment keep their 5.
            for (int x = 0; x < kScreenWidth; ++x)
                wrong += g->pixels[y][x] != (scratch->pixels[y][x] ? 0 : was[x]);
        }
        ASSERT_EQ(wrong, 0) << s.x0 << "," << s.y0 << " " << s.x1 << "," << s.y1;
    }
}

// The minor coordinate of each drawn pixel is the exact line's, rounded; and
// every step of the major axis whose rounded point is on the screen has its pixel.
void expect_on_exact_line(const uint8_t (*pixels)[kScreenWidth], Segment s) {
    // Widened before subtracting, because the distance between two int32 values can exceed int32.
    const long double dx = (long double)s.x1 - s.x0, dy = (long double)s.y1 - s.y0;
    const bool x_major = std::fabs(dx) >= std::fabs(dy);
    const int a_size = x_major ? kScreenWidth : kScreenHeight;
    const int b_size = x_major ? kScreenHeight : kScreenWidth;
    const long double a0 = x_major ? s.x0 : s.y0, b0 = x_major ? s.y0 : s.x0;
    const long double a1 = x_major ? s.x1 : s.y1;
    // A single point makes this 0/0. The fixed case at kMax32 lies off the screen, so it has no
    // pixel or on-screen step to compare with the resulting NaN.
    const long double slope = (x_major ? dy : dx) / (x_major ? dx : dy);
    for (int a = 0; a < a_size; ++a) {
        // The end points are not put in order here, so both directions are tested.
        const bool on_segment = (a >= a0 && a <= a1) || (a >= a1 && a <= a0);
        const long double ideal = b0 + (a - a0) * slope;
        int count = 0;
        for (int b = 0; b < b_size; ++b) {
            if (!(x_major ? pixels[b][a] : pixels[a][b])) continue;
            ++count;
            ASSERT_TRUE(on_segment) << "pixel beyond the end points at " << a;
            // Half a pixel is the most that rounding may move a point; the small extra allows for
            // long double error over distances near 2^32.
            ASSERT_LE(std::fabs(b - ideal), 0.5L + 1e-6L) << "at " << a;
        }
        const long double rounded = std::floor(ideal + 0.5L);
        // A point rounding to the outermost row or column could fall on either side of the edge
        // through floating-point error, so there a missing pixel is accepted, but never a second
        // one.
        if (on_segment && rounded >= 1 && rounded < b_size - 1) {
            ASSERT_EQ(count, 1) << "at " << a;
        }
        ASSERT_LE(count, 1);
    }
}

TEST(Raster, ExtremeCoordinatesAreClippedWithoutMovingPixels) {
    auto g = make_guarded();
    constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();
    std::vector<Segment> cases = {
        {-32768, -32768, 32767, 32767},   {32767, -32768, -32768, 32767},   {-32768, 240, 32767, 240},
        {320, -32768, 320, 32767},        {kMin32, kMin32, kMax32, kMax32}, {kMax32, kMin32, kMin32, kMax32},
        {kMin32, 100, kMax32, 101},       {200, kMin32, 201, kMax32},       {kMin32, kMin32, 5, 5},
        {kMax32, kMax32, kMax32, kMax32}, {-30000, -1000, 30000, 1000},     {kMin32, 0, kMin32 + 1, 1},
    };
    std::mt19937 rng(4242);
    std::uniform_int_distribution<int32_t> any32(kMin32, kMax32), any16(-32768, 32767), near(-700, 1300);
    for (int i = 0; i < 60; ++i) {
        // Three kinds: any int32 ends, int16 ends, and ends with one coordinate far away and the
        // other near the screen, which puts more of the long lines across the picture.
        cases.push_back({any32(rng), any32(rng), any32(rng), any32(rng)});
        cases.push_back({any16(rng), any16(rng), any16(rng), any16(rng)});
        cases.push_back({any32(rng), near(rng), near(rng), any32(rng)});
    }
    for (const Segment& s : cases) {
        std::memset(g->pixels, 0, sizeof g->pixels);
        raster_line(g->pixels, s.x0, s.y0, s.x1, s.y1, 2);
        ASSERT_TRUE(guards_intact(*g));
        SCOPED_TRACE(testing::Message() << s.x0 << "," << s.y0 << " " << s.x1 << "," << s.y1);
        // A failed ASSERT inside the helper returns only from the helper; this wrapper ends the
        // test as well.
        ASSERT_NO_FATAL_FAILURE(expect_on_exact_line(g->pixels, s));
        // Within int16 the unclipped walk is short enough to compare exactly.
        auto small = [](int32_t v) { return v >= -32768 && v <= 32767; };
        if (small(s.x0) && small(s.y0) && small(s.x1) && small(s.y1)) {
            ASSERT_EQ(sorted(set_pixels(g->pixels)), sorted(reference_pixels(s)));
        }
    }
    // The diagonal through the screen's corner crosses it exactly at the corner pixels.
    std::memset(g->pixels, 0, sizeof g->pixels);
    // Clipping has to remove 100000 steps before the first pixel without shifting the line. It
    // leaves through the bottom row at (479, 479), hence exactly one pixel per row.
    raster_line(g->pixels, -100000, -100000, 100000, 100000, 3);
    for (int i = 0; i < kScreenHeight; ++i) EXPECT_EQ(g->pixels[i][i], 3);
    EXPECT_EQ(set_pixels(g->pixels).size(), size_t(kScreenHeight));
}

TEST(Raster, MarkingVariantSetsTheSamePixelsAndMarksTheirSegments) {
    auto plain = make_guarded();
    auto marked = make_guarded();
    // The marks between guards too, so a mark outside the rows shows.
    struct GuardedMasks {
        uint16_t before[64];
        uint16_t rows[kScreenHeight];
        uint16_t after[64];
    } masks;
    constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int32_t> any32(kMin32, kMax32);
    for (int i = 0; i < 600; ++i) {
        Segment s = i % 3 == 0   ? random_segment(rng, -20, 660, -20, 500)
                    : i % 3 == 1 ? random_segment(rng, -5000, 5000, -5000, 5000)
                                 : Segment{any32(rng), any32(rng), any32(rng), any32(rng)};
        SCOPED_TRACE(testing::Message() << s.x0 << "," << s.y0 << " " << s.x1 << "," << s.y1);
        std::memset(plain->pixels, 0, sizeof plain->pixels);
        // A background that is not zero shows that the marking overload writes only the line's own
        // pixels.
        core_test::fill_unwritable(marked->pixels);
        std::fill(std::begin(masks.before), std::end(masks.before), 0xAAAA);
        std::fill(std::begin(masks.after), std::end(masks.after), 0xAAAA);
        // Earlier marks stay: every third row already has its last segment marked.
        for (int y = 0; y < kScreenHeight; ++y) masks.rows[y] = y % 3 ? 0 : 0x200;

        raster_line(plain->pixels, s.x0, s.y0, s.x1, s.y1, 6);
        raster_line(marked->pixels, masks.rows, s.x0, s.y0, s.x1, s.y1, 6);
        // Row by row and segment by segment with memcmp, to stay quick under sanitizers.
        static const uint8_t zero[core::kSegmentWidth] = {};
        for (int y = 0; y < kScreenHeight; ++y) {
            uint8_t expected[kScreenWidth];
            // The background differs by row, from 0x40 to 0x4C, for example 0x41 in row 14; none
            // of these is the drawn index 6.
            std::memset(expected, 0x40 + y % 13, sizeof expected);
            uint16_t want = y % 3 ? 0 : 0x200;
            for (int seg = 0; seg < core::kSegments; ++seg) {
                const int left = seg * core::kSegmentWidth;
                // The plain picture starts at zero, so a segment with any byte set is one the line
                // touched. Untouched ones keep their background and must gain no mark.
                if (std::memcmp(plain->pixels[y] + left, zero, sizeof zero) == 0) continue;
                // Pixels at x = 70 lie in segment 1; in row 3, already holding 0x200, the expected
                // marks become 0x202.
                want |= uint16_t(1u << seg);
                for (int x = left; x < left + core::kSegmentWidth; ++x)
                    if (plain->pixels[y][x] != 0) expected[x] = 6;
            }
            ASSERT_EQ(std::memcmp(marked->pixels[y], expected, sizeof expected), 0) << "row " << y;
            ASSERT_EQ(masks.rows[y], want) << "row " << y;
        }
        // Checked in every pass because the mask guards are refilled at its start, which would
        // hide an earlier stray mark. The pixel guards are never refilled, so one check after the
        // loop is enough.
        ASSERT_TRUE(std::all_of(std::begin(masks.before), std::end(masks.before),
                                [](uint16_t m) { return m == 0xAAAA; }));
        ASSERT_TRUE(std::all_of(std::begin(masks.after), std::end(masks.after),
                                [](uint16_t m) { return m == 0xAAAA; }));
    }
    EXPECT_TRUE(guards_intact(*plain));
    EXPECT_TRUE(guards_intact(*marked));
}

}  // namespace
