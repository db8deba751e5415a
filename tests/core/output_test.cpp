// Showing the screen in outputs of any size and pixel format: packing colors,
// placing and scaling the picture, and writing and reporting only what changed.
#include "core/output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "screen_fixture.h"

namespace {

using core::OutputPixels;
using core::PixelFormat;
using core::Presenter;
using core::Rect;

TEST(PackRgb888, EachFormatRoundsEachComponentToItsNearestLevel) {
    // The last field holds bits that are set in each packed pixel, so black comes out as
    // 0xFF000000 in this format.
    const PixelFormat argb{4, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    // Red sits in the low bits and blue in the high ones, so full blue packs to 0xF800. This shows
    // that packing follows the masks and not a fixed order.
    const PixelFormat bgr565{2, 0x001F, 0x07E0, 0xF800, 0};
    // The expected level is component * highest level / 255, rounded to the nearest. 0xAA is 170,
    // which gives 20.67 and so 21 in five bits, 42 in six and 682 in ten. Near the rounding edge,
    // red 5 gives 0.61 and becomes 1, while red 4 gives 0.49 and becomes 0.
    struct Case {
        const char* name;
        PixelFormat format;
        uint32_t rgb, packed;
    } const cases[] = {
        {"888 white", core::kRgb888, 0xFFFFFF, 0xFFFFFF},
        {"888 a color", core::kRgb888, 0x15AA3F, 0x15AA3F},
        {"888 opaque", argb, 0x000000, 0xFF000000},
        {"565 white", core::kRgb565, 0xFFFFFF, 0xFFFF},
        {"565 light gray", core::kRgb565, 0xAAAAAA, (21u << 11) | (42u << 5) | 21u},
        {"565 red rounds up", core::kRgb565, 0x050000, 1u << 11},
        {"565 red rounds down", core::kRgb565, 0x040000, 0},
        {"565 blue first", bgr565, 0x0000FF, 0xF800},
        {"555 white", core::kRgb555, 0xFFFFFF, 0x7FFF},
        {"555 dark cyan", core::kRgb555, 0x00AAAA, (21u << 5) | 21u},
        {"101010 white", core::kRgb101010, 0xFFFFFF, 0x3FFFFFFF},
        {"101010 light gray", core::kRgb101010, 0xAAAAAA, 682u << 20 | 682u << 10 | 682u},
        {"canvas red", core::kRgba8888, 0xFF0000, 0xFF0000FF},
        {"canvas brown", core::kRgba8888, 0xAA5500, 0xFF0055AA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(core::format_supported(c.format));
        EXPECT_EQ(core::pack_rgb888(c.format, c.rgb), c.packed);
    }
}

TEST(PackRgb888, FormatsItCannotWriteAreRefused) {
    // A mask has to be one unbroken run of bits, inside the pixel and apart from the other masks.
    // 0xF0F000 has a gap in it, and 0xF8000 reaches up to bit 19 of a 16-bit pixel.
    const PixelFormat cases[] = {
        {3, 0xFF0000, 0xFF00, 0xFF, 0},    // 24 bits a pixel
        {1, 0xE0, 0x1C, 0x03, 0},          // 8 bits
        {4, 0, 0xFF00, 0xFF, 0},           // no red
        {4, 0xF0F000, 0x0F00, 0xFF, 0},    // red in two runs
        {4, 0xFFFF00, 0xFF00, 0xFF, 0},    // overlapping masks
        {2, 0xF8000, 0x07E0, 0x001F, 0},   // red beyond 16 bits
        {4, 0xFFFFFFFF, 0xFF00, 0xFF, 0},  // a 32-bit component
    };
    for (const PixelFormat& f : cases) EXPECT_FALSE(core::format_supported(f)) << f.red_mask;
}

// An output of any size and format, with guard pixels after each row.
struct Output {
    // Twelve bytes make six 16-bit or three 32-bit pixels, so the pitch stays a multiple of the
    // pixel size for both.
    static constexpr int kGuardBytes = 12;
    int width, height;
    PixelFormat format;
    // Bytes from the start of one row to the next, guard included. It must stay declared before
    // bytes: members are initialized in declaration order, and the constructor sizes bytes from
    // it.
    int pitch;
    std::vector<uint8_t> bytes;
    std::unique_ptr<Presenter> presenter = std::make_unique<Presenter>();

    Output(int w, int h, PixelFormat f)
        : width(w),
          height(h),
          format(f),
          pitch(w * f.bytes_per_pixel + kGuardBytes),
          bytes(static_cast<size_t>(pitch) * static_cast<size_t>(h), 0xA5) {
        // After a reset the next present writes the whole output, so none of the 0xA5 fill should
        // be left outside the guards.
        core::presenter_reset(*presenter);
    }
    // Built from the current members on each call, so a test can change width and present into the
    // same buffer again.
    OutputPixels pixels() { return OutputPixels{bytes.data(), pitch, width, height, format}; }
    // Returns the packed value as stored, ready to compare with pack_rgb888. memcpy is used
    // because the language does not allow reading a byte buffer through a pointer to a wider type.
    uint32_t at(int x, int y) const {
        const uint8_t* p = bytes.data() + static_cast<size_t>(y) * pitch + x * format.bytes_per_pixel;
        if (format.bytes_per_pixel == 2) {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    // present_screen gets room for kMaxRects rectangles and returns how many it filled in. The
    // vector is cut to that count, so an empty result means that nothing was reported as changed.
    std::vector<Rect> present(core::Screen& s) {
        std::vector<Rect> rects(core::kMaxRects);
        const int n = core::present_screen(s, *presenter, pixels(), rects.data());
        rects.resize(static_cast<size_t>(n));
        return rects;
    }
    // A row that runs too far hits its guard first, however long the overrun is. The guard is
    // looked for right after width, so this works only while width is the one the output was built
    // with.
    bool guards_intact() const {
        for (int y = 0; y < height; ++y) {
            const uint8_t* g = bytes.data() + static_cast<size_t>(y) * pitch + width * format.bytes_per_pixel;
            for (int i = 0; i < kGuardBytes; ++i) {
                if (g[i] != 0xA5) return false;
            }
        }
        return true;
    }
};

// The rectangles the last present of a test's steps wrote.
std::vector<Rect> g_rects;

// One column to the right changes the sum by 7 or 8 and one row down by 3, so direct neighbors
// differ and a shift by a single pixel shows. At x = 10, y = 1 the sum is 70 + 3 + 2 = 75, which
// gives index 11.
void fill_pattern(core::Screen& s) {
    for (int y = 0; y < core::kScreenHeight; ++y) {
        for (int x = 0; x < core::kScreenWidth; ++x)
            s.pixels[y][x] = static_cast<uint8_t>((x * 7 + y * 3 + x / 5) & 15);
    }
    // Pixels set directly bypass the drawing calls, so the whole screen is marked by hand for the
    // next present.
    core::screen_mark_all(s);
}

struct SizeCase {
    int width, height;
    PixelFormat format;
};

// The first three are 1x, 2x and 3x without borders, the next three lie between whole multiples,
// and the last two shrink the picture. 1366 x 768 is wider than 4:3 and 1000 x 800 is taller, so
// borders fall at the sides in one and above and below in the other.
const SizeCase kSizes[] = {
    {640, 480, core::kRgb888},  {1280, 960, core::kRgb565},  {1920, 1440, core::kRgb101010},
    {1366, 768, core::kRgb888}, {1920, 1080, core::kRgb555}, {1000, 800, core::kRgb888},
    {640, 400, core::kRgb565},  {300, 200, core::kRgb888},
};

TEST(PresentScreen, WholeMultiplesShowEachScreenPixelAsABlockWithBlackBorders) {
    auto screen = core_test::make_screen();
    fill_pattern(*screen);
    struct Case {
        // x and y are the picture's top left corner, half of what is left over: 1000 - 2 * 480 =
        // 40 rows give y = 20, and 1500 - 3 * 480 = 60 give y = 30.
        int width, height, scale, x, y;
        PixelFormat format;
    } const cases[] = {
        {640, 480, 1, 0, 0, core::kRgb888},
        {1280, 1000, 2, 0, 20, core::kRgb565},
        {1920, 1500, 3, 0, 30, core::kRgb101010},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        Output out(c.width, c.height, c.format);
        const std::vector<Rect> rects = out.present(*screen);
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_EQ(rects[0].width, c.width);
        EXPECT_EQ(rects[0].height, c.height);
        const uint32_t black = core::pack_rgb888(c.format, 0);
        // Both loops stop at five mismatches, which keeps a broken case from printing a message
        // for each of its pixels.
        int wrong = 0;
        for (int y = 0; y < c.height && wrong < 5; ++y) {
            for (int x = 0; x < c.width && wrong < 5; ++x) {
                const int sx = (x - c.x) / c.scale, sy = (y - c.y) / c.scale;
                // Integer division rounds toward zero, so one row above a 2x picture gives -1 / 2
                // = 0, which looks like row 0. The comparisons with c.x and c.y catch that. Below
                // the picture sy goes up to 489, so the screen is read only when inside is true.
                const bool inside =
                    x >= c.x && y >= c.y && sx < core::kScreenWidth && sy < core::kScreenHeight;
                const uint32_t want =
                    inside ? core::pack_rgb888(
                                 c.format, core::palette_to_rgb888(screen->palette[screen->pixels[sy][sx]]))
                           : black;
                if (out.at(x, y) != want) {
                    ++wrong;
                    ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << out.at(x, y)
                                  << " != " << want;
                }
            }
        }
        EXPECT_TRUE(out.guards_intact());
    }
}

// Between whole multiples each screen column gets its share of the width, in
// whole output columns plus blended edges: none is wider than another by more
// than the blend. The same holds for rows.
TEST(PresentScreen, BetweenWholeMultiplesEveryColumnGetsAnEqualShare) {
    for (const int width : {800, 1024, 1440, 1600, 2000}) {
        SCOPED_TRACE(width);
        // A presenter of its own, because the test reads the column tables that the present leaves
        // in it.
        auto p = std::make_unique<Presenter>();
        core::presenter_reset(*p);
        // Keeps 4:3, so the picture fills the output without borders and output column o is also
        // entry o of the tables.
        const int height = width * 3 / 4;
        std::vector<uint8_t> bytes(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        auto screen = core_test::make_screen();
        Rect r[core::kMaxRects];
        core::present_screen(*screen, *p, OutputPixels{bytes.data(), width * 4, width, height, core::kRgb888},
                             r);
        // Weights count in 256ths of an output column. At width 800 each screen column should
        // collect 1.25 * 256 = 320, and 640 columns of 320 use up exactly the 800 * 256 there are.
        const double share = width / 640.0 * 256;
        std::vector<int> weight(core::kScreenWidth, 0), whole(core::kScreenWidth, 0);
        for (int o = 0; o < width; ++o) {
            weight[p->x_source[o]] += p->x_weight[o];
            // What x_weight leaves of 256 goes to the next screen column. The last column has no
            // neighbor, so the rest is not counted there.
            if (p->x_source[o] + 1 < core::kScreenWidth) weight[p->x_source[o] + 1] += 256 - p->x_weight[o];
            whole[p->x_source[o]] += p->x_weight[o] == 256;
        }
        // The first and last screen columns are left out, having a neighbor on one side only.
        const auto [fewest, most] = std::minmax_element(whole.begin() + 1, whole.end() - 1);
        EXPECT_LE(*most - *fewest, 1);
        // The division is between integers: 800 / 640 is 1, so a column may have no whole output
        // column at all, while at 2000 it needs at least 3 - 1 = 2.
        EXPECT_GE(*fewest, static_cast<int>(width / 640) - 1);
        for (int x = 0; x < core::kScreenWidth; ++x) {
            // Shares need not be whole numbers, as with 1024 / 640 * 256 = 409.6, so weights may
            // be off by up to 2.
            ASSERT_NEAR(weight[x], share, 2.0) << "column " << x;
        }
    }
}

TEST(PresentScreen, BlendedPixelsLieBetweenTheColorsTheyJoin) {
    auto screen = core_test::make_screen();
    // Blocks three pixels wide and two high, alternating white and black. Nothing is marked,
    // because the first present after a reset writes everything anyway.
    for (int x = 0; x < core::kScreenWidth; ++x) {
        for (int y = 0; y < core::kScreenHeight; ++y) screen->pixels[y][x] = (x / 3 + y / 2) % 2 ? 15 : 0;
    }
    Output out(1366, 768, core::kRgb888);
    out.present(*screen);
    // White and black: every output pixel is gray, and one fully inside a
    // screen pixel is exactly its color.
    const Presenter& p = *out.presenter;
    // Runs over the picture alone, adding place.x and place.y to step past the borders. Every
    // seventh row is sampled.
    for (int y = 0; y < p.place.height; y += 7) {
        for (int x = 0; x < p.place.width; ++x) {
            const uint32_t v = out.at(p.place.x + x, p.place.y + y);
            // Any mix of black and white has equal components, so a difference means that red,
            // green and blue were blended with different weights.
            ASSERT_EQ(v & 0xFF, (v >> 8) & 0xFF);
            ASSERT_EQ(v & 0xFF, (v >> 16) & 0xFF);
            // Weight 256 in both directions means that no neighbor has a part in this pixel, so
            // even a rounding error of one level would be wrong.
            if (p.x_weight[x] == 256 && p.y_weight[y] == 256) {
                ASSERT_EQ(v, screen->pixels[p.y_source[y]][p.x_source[x]] ? 0xFFFFFFu : 0u) << x << "," << y;
            }
        }
    }
}

// A fresh present of the same screen, into an output of its own.
std::vector<uint8_t> fresh(const core::Screen& s, const SizeCase& c) {
    // Presenting clears the change marks, so it is done on a copy, and the caller's screen keeps
    // its own for the next real present.
    auto copy = std::make_unique<core::Screen>(s);
    Output out(c.width, c.height, c.format);
    out.present(*copy);
    return out.bytes;
}

// Right and bottom edges are exclusive: a rectangle at x = 10 with width 5 covers 10 to 14.
bool inside_any(const std::vector<Rect>& rects, int x, int y) {
    for (const Rect& r : rects) {
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
    }
    return false;
}

// Lines drawn and erased as the animation does, then compared with a present
// of the whole screen: the output must be the same, and every pixel that
// changed must lie in a reported rectangle.
TEST(PresentScreen, LaterPresentsWriteWhatChangedAndReportWhereAtAnySizeAndFormat) {
    for (const SizeCase& c : kSizes) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.format.bytes_per_pixel);
        auto screen = core_test::make_screen();
        Output out(c.width, c.height, c.format);
        out.present(*screen);
        for (int step = 0; step < 6; ++step) {
            // Taken before drawing, as the reference for which output pixels this step's present
            // altered.
            const std::vector<uint8_t> before = out.bytes;
            core::screen_set_color(*screen, static_cast<int16_t>(1 + step * 2));
            core::screen_move_to(*screen, static_cast<int16_t>(step * 97 % 640),
                                 static_cast<int16_t>(step * 61 % 480));
            core::screen_line_to(*screen, static_cast<int16_t>(639 - step * 53),
                                 static_cast<int16_t>(479 - step * 37));
            core::screen_line_to(*screen, static_cast<int16_t>(step * 11), 479);
            if (step == 3) core::screen_draw_text(*screen, "KAVORT", 6);
            const std::vector<Rect> rects = out.present(*screen);
            // Each step uses a new color, 1, 3, 5 up to 11, so its lines change pixels even where
            // they cross older ones.
            ASSERT_FALSE(rects.empty());
            ASSERT_LE(rects.size(), static_cast<size_t>(core::kMaxRects));
            // Compares whole buffers, guards included. Both have the same pitch and the same 0xA5
            // fill, so a stale pixel left by a partial present shows up here.
            ASSERT_EQ(out.bytes, fresh(*screen, c));
            int outside = 0;
            for (int y = 0; y < c.height; ++y) {
                for (int x = 0; x < c.width; ++x) {
                    const size_t at = static_cast<size_t>(y) * out.pitch + x * c.format.bytes_per_pixel;
                    // A pixel that changed outside the rectangles would be right in memory but
                    // would not be sent to the display, so comparing the final bytes does not
                    // reveal it.
                    if (std::memcmp(&before[at], &out.bytes[at], c.format.bytes_per_pixel) != 0 &&
                        !inside_any(rects, x, y)) {
                        ++outside;
                    }
                }
            }
            EXPECT_EQ(outside, 0) << "changed pixels outside the rectangles, step " << step;
            for (const Rect& r : rects) {
                EXPECT_GE(r.x, 0);
                EXPECT_GE(r.y, 0);
                EXPECT_LE(r.x + r.width, c.width);
                EXPECT_LE(r.y + r.height, c.height);
            }
            // Presenting must use up the marks: as many entries as the screen has rows have to be
            // zero again, or later presents would repeat old work.
            EXPECT_EQ(std::count(std::begin(screen->changed_segments), std::end(screen->changed_segments), 0),
                      core::kScreenHeight);
            EXPECT_TRUE(out.guards_intact());
        }
    }
}

// Below 1x every screen row and column still reaches the output: a line one
// pixel wide anywhere leaves lit output pixels.
TEST(PresentScreen, ShrunkPicturesLoseNoLine) {
    // The scales are about 0.83 and 0.52, so one output pixel has to stand for more than one
    // screen column or row. A scaler that picked just the nearest column would lose some lines.
    for (const SizeCase& c : {SizeCase{532, 399, core::kRgb888}, SizeCase{330, 248, core::kRgb565}}) {
        SCOPED_TRACE(c.width);
        auto screen = core_test::make_screen();
        Output out(c.width, c.height, c.format);
        out.present(*screen);
        // Draws a single line on a black screen, presents it and counts the output pixels that are
        // not black. It leaves both screen and output black again for the next call.
        const auto lit_after = [&](bool vertical, int at) {
            core::screen_set_color(*screen, 7);
            if (vertical) {
                core::screen_move_to(*screen, static_cast<int16_t>(at), 0);
                core::screen_line_to(*screen, static_cast<int16_t>(at), 479);
            } else {
                core::screen_move_to(*screen, 0, static_cast<int16_t>(at));
                core::screen_line_to(*screen, 639, static_cast<int16_t>(at));
            }
            const std::vector<Rect> rects = out.present(*screen);
            int lit = 0;
            for (const Rect& r : rects) {
                for (int y = r.y; y < r.y + r.height; ++y) {
                    // Black packs to 0 in both formats used here, so any other value is lit. The
                    // count stays within the reported rectangles, so a line that was written but
                    // not reported fails too.
                    for (int x = r.x; x < r.x + r.width; ++x) lit += out.at(x, y) != 0;
                }
            }
            // Cleared after counting, then presented, because otherwise the next line's rectangles
            // could hold pixels lit by this one.
            core::screen_clear(*screen);
            out.present(*screen);
            return lit;
        };
        for (int x = 0; x < core::kScreenWidth; ++x) ASSERT_GT(lit_after(true, x), 0) << "column " << x;
        for (int y = 0; y < core::kScreenHeight; ++y) ASSERT_GT(lit_after(false, y), 0) << "row " << y;
    }
}

// At 1x the rectangles follow the lines: they hold a small multiple of the
// pixels that changed, at any angle, rather than the lines' bounding box.
TEST(PresentScreen, RectanglesHoldFewMorePixelsThanChanged) {
    auto screen = core_test::make_screen();
    Output out(640, 480, core::kRgb888);
    out.present(*screen);
    // Stops before 180, where the line would be the same as at 0 with its ends swapped.
    for (int angle = 0; angle < 180; angle += 9) {
        SCOPED_TRACE(angle);
        const double a = angle * 3.14159265 / 180;
        // Half the line, 200 pixels out from the center (320, 240), so both ends stay on the
        // screen at all angles: x from 120 to 520, y from 40 to 440.
        const auto dx = static_cast<int16_t>(std::lround(200 * std::cos(a)));
        const auto dy = static_cast<int16_t>(std::lround(200 * std::sin(a)));
        core::screen_set_color(*screen, 12);
        core::screen_move_to(*screen, static_cast<int16_t>(320 - dx), static_cast<int16_t>(240 - dy));
        core::screen_line_to(*screen, static_cast<int16_t>(320 + dx), static_cast<int16_t>(240 + dy));
        int changed = 0;
        // The screen was black before, so color 12 marks exactly the pixels of this line.
        for (const auto& row : screen->pixels)
            changed += static_cast<int>(std::count(std::begin(row), std::end(row), 12));
        const std::vector<Rect> rects = out.present(*screen);
        int area = 0;
        for (const Rect& r : rects) area += r.width * r.height;
        // At 45 degrees dx and dy are 141, so the bounding box holds 283 * 283 = 80089 pixels,
        // while a line of 283 pixels allows 4 * 283 = 1132. One box around the line would fail by
        // far.
        EXPECT_LE(area, 4 * changed) << rects.size() << " rectangles";
        EXPECT_GE(area, changed);
        core::screen_clear(*screen);
        out.present(*screen);
    }
}

TEST(PresentScreen, NothingChangedNothingWrittenManySpansOneBox) {
    auto screen = core_test::make_screen();
    Output out(640, 480, core::kRgb888);
    out.present(*screen);
    // Marked but unchanged: nothing to send.
    core::screen_mark_all(*screen);
    // Marks only say where to look. The present still compares the pixels with those it last
    // wrote, and equal ones give no rectangle.
    EXPECT_TRUE(out.present(*screen).empty());
    // Dots too far apart to join, more than one present may send: one box.
    for (int y = 0; y < core::kScreenHeight; ++y) {
        // Puts one dot in each of four strips 160 pixels wide. Row 0 has them at 5, 165, 325 and
        // 485, and row 1 at 102, 262, 422 and 582. The largest x is 149 + 480 + 5 = 634, still on
        // the screen.
        for (int k = 0; k < 4; ++k) screen->pixels[y][(y * 97) % 150 + k * 160 + 5] = 4;
    }
    core::screen_mark_all(*screen);
    const std::vector<Rect> rects = out.present(*screen);
    // With 4 * 480 separate dots the list would overflow, so the present has to fall back to one
    // rectangle around them all, from the first row to the last.
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].y, 0);
    EXPECT_EQ(rects[0].height, 480);
    EXPECT_EQ(out.bytes, fresh(*screen, SizeCase{640, 480, core::kRgb888}));
}

TEST(PresentScreen, NewPaletteNewSizeOrForgottenOutputIsWrittenWhole) {
    auto screen = core_test::make_screen();
    fill_pattern(*screen);
    Output out(1366, 768, core::kRgb888);
    out.present(*screen);
    // Changes the palette and leaves the pixel indices alone, so a comparison of indices would
    // find nothing to write.
    core::screen_remap(*screen, 9, 63);
    std::vector<Rect> rects = out.present(*screen);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].width, 1366);
    EXPECT_EQ(out.bytes, fresh(*screen, SizeCase{1366, 768, core::kRgb888}));

    // Resetting and refilling the buffer stands for an output whose contents were lost. The screen
    // has no new marks, so the reset alone must bring everything back, borders included.
    core::presenter_reset(*out.presenter);
    std::fill(out.bytes.begin(), out.bytes.end(), 0xA5);
    rects = out.present(*screen);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(out.bytes, fresh(*screen, SizeCase{1366, 768, core::kRgb888}));

    // The pitch stays that of the wider output, so the rows still start where they did. The bytes
    // are not compared with fresh, whose buffer would have a shorter pitch.
    out.width = 1000;  // the same pixels, now a smaller output
    rects = out.present(*screen);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].width, 1000);
}

// Whether a present is due, step by step, and what a missed present leaves for
// the next one: its changes no longer due but still written where they lie, an
// unshown one rewriting the whole output.
TEST(PresentDue, FollowsChangesResetsAndMissedPresents) {
    enum Written { kNotChecked, kWhole, kPart };
    using Act = void (*)(core::Screen&, Output&);
    // Act is a plain function pointer, and a lambda converts to one only if it captures nothing.
    // That is why the rectangles go through g_rects and not a captured local.
    const Act present = [](core::Screen& s, Output& o) { g_rects = o.present(s); };
    struct Step {
        const char* name;
        Act act;
        // Whether a present is due after the act, not before it.
        bool due;
        Written written;
    } const steps[] = {
        {"a reset presenter", [](core::Screen&, Output&) {}, true, kNotChecked},
        {"presented", present, false, kWhole},
        {"a line drawn", [](core::Screen& s, Output&) { core::screen_line_to(s, 100, 50); }, true,
         kNotChecked},
        {"presented again", present, false, kPart},
        {"reset", [](core::Screen&, Output& o) { core::presenter_reset(*o.presenter); }, true, kNotChecked},
        {"presented after the reset", present, false, kWhole},
        {"a line drawn, its present missed",
         [](core::Screen& s, Output& o) {
             core::screen_line_to(s, 300, 200);
             // With false the changes stop being due but are not forgotten: the next present still
             // writes them, and as a part of the output.
             core::present_missed(s, *o.presenter, false);
         },
         false, kNotChecked},
        {"presented with nothing new since", present, false, kPart},
        {"a line drawn, presented but not shown",
         [](core::Screen& s, Output& o) {
             core::screen_line_to(s, 10, 10);
             g_rects = o.present(s);
             // With true the output just written counts as never shown, so the next present cannot
             // build on it and rewrites the whole, though nothing new was drawn.
             core::present_missed(s, *o.presenter, true);
         },
         false, kNotChecked},
        {"presented with nothing new since it", present, false, kWhole},
    };
    auto screen = core_test::make_screen();
    fill_pattern(*screen);
    Output out(800, 600, core::kRgb888);
    // The steps share one screen and one presenter, and each depends on the state left by the one
    // before, so their order matters.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Cleared first, so that a step which presents nothing does not keep the rectangles of an
        // earlier one.
        g_rects.clear();
        step.act(*screen, out);
        EXPECT_EQ(core::present_due(*screen, *out.presenter), step.due);
        const bool whole = g_rects.size() == 1 && g_rects[0].width == 800 && g_rects[0].height == 600;
        if (step.written != kNotChecked) {
            EXPECT_EQ(whole, step.written == kWhole);
            EXPECT_FALSE(g_rects.empty());
        }
    }
    // After missed and unshown presents the output must still hold all the lines drawn on the way.
    EXPECT_EQ(out.bytes, fresh(*screen, SizeCase{800, 600, core::kRgb888}));
}

}  // namespace

// An output sent in pieces (present_changes, then present_render of each piece
// into a small buffer, copied to where it goes) ends up with the same pixels
// as one written by present_screen, from the same rectangles, at any size.
TEST(PresentChanges, PiecesRenderedApartMatchTheWrittenOutput) {
    constexpr int kPieceWidth = 53, kPieceHeight = 37;  // not dividing any size, so pieces end mid-pixel
    for (const SizeCase& c : kSizes) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.format.bytes_per_pixel);
        const int bpp = c.format.bytes_per_pixel;
        auto written_screen = core_test::make_screen();
        // Two screens get the same drawing calls, because a present uses up the marks of the
        // screen it is given and the second one would find none.
        auto sent_screen = core_test::make_screen();
        Output written(c.width, c.height, c.format);
        Output sent(c.width, c.height, c.format);
        std::vector<uint8_t> piece(static_cast<size_t>(kPieceWidth * kPieceHeight * bpp));
        // The piece buffer has no guard, so its pitch is just 53 pixels and differs from that of
        // the output.
        const OutputPixels into{piece.data(), kPieceWidth * bpp, kPieceWidth, kPieceHeight, c.format};
        // present_changes gets the size and format but no pixels to write to: it only works out
        // the rectangles, and present_render makes the pixels later.
        const OutputPixels shape{nullptr, 0, c.width, c.height, c.format};
        for (int step = 0; step < 5; ++step) {
            for (core::Screen* s : {written_screen.get(), sent_screen.get()}) {
                if (step == 0) fill_pattern(*s);
                core::screen_set_color(*s, static_cast<int16_t>(3 + step * 3));
                core::screen_move_to(*s, static_cast<int16_t>(step * 89 % 640),
                                     static_cast<int16_t>(step * 47 % 480));
                core::screen_line_to(*s, static_cast<int16_t>(639 - step * 71),
                                     static_cast<int16_t>(479 - step * 29));
                if (step == 2) core::screen_draw_text(*s, "KAVORT", 6);
            }
            const std::vector<Rect> expected = written.present(*written_screen);
            std::vector<Rect> rects(core::kMaxRects);
            rects.resize(static_cast<size_t>(
                core::present_changes(*sent_screen, *sent.presenter, shape, rects.data())));
            // Must stop the test when the counts differ, since the loop below indexes both lists
            // with the same i.
            ASSERT_EQ(rects.size(), expected.size()) << "step " << step;
            for (size_t i = 0; i < rects.size(); ++i) {
                ASSERT_EQ(rects[i].x, expected[i].x);
                ASSERT_EQ(rects[i].y, expected[i].y);
                ASSERT_EQ(rects[i].width, expected[i].width);
                ASSERT_EQ(rects[i].height, expected[i].height);
            }
            for (const Rect& r : rects) {
                for (int y = r.y; y < r.y + r.height; y += kPieceHeight) {
                    for (int x = r.x; x < r.x + r.width; x += kPieceWidth) {
                        // Cuts the last piece at the rectangle's edge. A rectangle 640 wide takes
                        // twelve pieces of 53, which is 636, and a last one of 4.
                        const Rect p{x, y, std::min(kPieceWidth, r.x + r.width - x),
                                     std::min(kPieceHeight, r.y + r.height - y)};
                        core::present_render(*sent_screen, *sent.presenter, p, into);
                        // The piece starts at the buffer's first byte wherever it lies in the
                        // output. Rows are copied one by one because the two pitches differ, and
                        // only p.width pixels of each, as the rest may be left from an earlier
                        // piece.
                        for (int row = 0; row < p.height; ++row) {
                            std::memcpy(
                                sent.bytes.data() + static_cast<size_t>(p.y + row) * sent.pitch + p.x * bpp,
                                piece.data() + static_cast<size_t>(row) * into.pitch,
                                static_cast<size_t>(p.width * bpp));
                        }
                    }
                }
            }
            // Checked after each step, so a wrong piece is caught before a later step can draw
            // over it.
            ASSERT_EQ(sent.bytes, written.bytes) << "step " << step;
        }
    }
}
