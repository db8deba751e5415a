/*
 * Checks drawing, text, palette and change tracking on a screen in memory, by calling the core
 * functions and reading the screen's fields and pixels directly. Most tests start from
 * make_screen, which hands over a screen already reset, so state carries over only within a test.
 * The first tests cover what reset and clear restore or keep, then line coordinates, then
 * conversion to 24-bit color. The last two are table driven: one watches the revision counter, the
 * other compares the marked segments both with hand-written bands and with the pixels that really
 * changed.
 */
#include "core/screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "screen_fixture.h"

namespace {

using core::kScreenHeight;
using core::kScreenWidth;
using core_test::all_pixels_zero;
using core_test::make_screen;
using core_test::rgb;
using core_test::SegmentMasks;

// The state that a clear must leave alone; after a reset all five values are zero.
struct Kept {
    int16_t origin_x, origin_y, color, pos_x, pos_y;
};

// Shared by the reset and clear tests: both calls must blank the pixels and send the text cursor
// home, and they differ only in the values passed as k. The palette is not looked at here, so
// callers check it themselves.
void expect_state(const core::Screen& s, Kept k) {
    EXPECT_TRUE(all_pixels_zero(s));
    EXPECT_EQ(s.text_column, 0);
    EXPECT_EQ(s.text_row, 0);
    EXPECT_EQ(s.origin_x, k.origin_x);
    EXPECT_EQ(s.origin_y, k.origin_y);
    EXPECT_EQ(s.color, k.color);
    EXPECT_EQ(s.pos_x, k.pos_x);
    EXPECT_EQ(s.pos_y, k.pos_y);
}

TEST(Screen, ResetGivesTheDefaultPaletteAndAnEmptyScreen) {
    const int32_t expected[16][3] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
        {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
        {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
    };
    auto s = make_screen();
    // Dirty everything reset must put back.
    core::screen_set_origin(*s, 320, 240);
    core::screen_set_color(*s, 9);
    core::screen_move_to(*s, -5, 7);
    core::screen_line_to(*s, 100, 100);
    core::screen_remap(*s, 3, rgb(1, 2, 3));
    core::screen_draw_text(*s, "hello\n", 6);
    core::screen_reset(*s);
    // Compares with literal components as well as with kDefaultPalette, so a wrong entry in that
    // table is caught too.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(s->palette[i], rgb(expected[i][0], expected[i][1], expected[i][2])) << "index " << i;
        EXPECT_EQ(core::kDefaultPalette[i], s->palette[i]);
    }
    expect_state(*s, {0, 0, 0, 0, 0});
}

TEST(Screen, RemapSurvivesClearAndOnlyResetUndoesIt) {
    auto s = make_screen();
    core::screen_remap(*s, 5, rgb(10, 20, 30));
    // All bits of -1 are set, so each component byte is 255 and keeps 63, giving rgb(63, 63, 63).
    core::screen_remap(*s, 15, -1);            // components keep their low six bits
    core::screen_remap(*s, 16, rgb(1, 1, 1));  // outside 0..15: ignored
    core::screen_remap(*s, -1, rgb(1, 1, 1));
    core::screen_clear(*s);
    // Starts from the defaults and replaces entries 5 and 15 alone, so the loop also proves that
    // the two out-of-range calls disturbed no other entry.
    int32_t expected[16];
    std::copy(core::kDefaultPalette, core::kDefaultPalette + 16, expected);
    expected[5] = rgb(10, 20, 30);
    expected[15] = rgb(63, 63, 63);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(s->palette[i], expected[i]) << "index " << i;
    core::screen_reset(*s);
    EXPECT_EQ(s->palette[5], core::kDefaultPalette[5]);
}

TEST(Screen, ClearKeepsPaletteColorOriginAndPosition) {
    auto s = make_screen();
    core::screen_set_origin(*s, 320, 240);
    core::screen_set_color(*s, 12);
    core::screen_move_to(*s, -100, 50);
    core::screen_line_to(*s, 100, 50);
    core::screen_draw_text(*s, "ab\ncd", 5);
    core::screen_clear(*s);
    // The position is the end of the line, (100, 50), not the point given to move_to. The text had
    // moved the cursor to the second row, and clear must bring it back to 0, 0.
    expect_state(*s, {320, 240, 12, 100, 50});
    // The next line starts where the last one ended.
    core::screen_line_to(*s, 100, 60);
    // Logical (100, 50) with origin (320, 240) is column 420, row 290; the new line runs down to
    // row 300. A lost origin or position would put these pixels elsewhere.
    EXPECT_EQ(s->pixels[290][420], 12);
    EXPECT_EQ(s->pixels[300][420], 12);
}

TEST(Screen, LinesUseLogicalCoordinatesWithoutInt16Overflow) {
    auto s = make_screen();
    core::screen_set_origin(*s, 320, 240);
    core::screen_set_color(*s, 3);
    core::screen_move_to(*s, -320, -240);
    core::screen_line_to(*s, 319, -240);  // the top row
    for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(s->pixels[0][x], 3) << x;
    EXPECT_EQ(s->pos_x, 319);
    EXPECT_EQ(s->pos_y, -240);

    // 32767 + 320 must not wrap round to a negative coordinate.
    core::screen_move_to(*s, -32768, 0);
    // The ends are columns -32448 and 33087 once the origin is added. In 16 bits the second would
    // become -32449, leaving both ends left of the screen and the row without a line.
    core::screen_line_to(*s, 32767, 0);
    for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(s->pixels[240][x], 3) << x;
    core::screen_clear(*s);
    core::screen_set_origin(*s, 32767, 32767);
    core::screen_move_to(*s, 32767, 32767);
    core::screen_line_to(*s, 32767, 32000);
    // The sum here is -65536, which wraps to exactly 0 in 16 bits; the line would then touch the
    // top left pixel and fail the check below.
    core::screen_set_origin(*s, -32768, -32768);
    core::screen_move_to(*s, -32768, -32768);
    core::screen_line_to(*s, 0, -32768);
    EXPECT_TRUE(all_pixels_zero(*s));

    // Only the low four bits of a color index count.
    core::screen_set_origin(*s, 0, 0);
    core::screen_set_color(*s, 0x13);
    core::screen_move_to(*s, 5, 5);
    // A line whose two ends coincide still draws one pixel.
    core::screen_line_to(*s, 5, 5);
    EXPECT_EQ(s->pixels[5][5], 3);
}

TEST(Screen, EightBitColorsRoundTheSixBitComponents) {
    for (int c = 0; c < 64; ++c) {
        // Rounds to nearest instead of truncating: 32 gives 129.52 and so 130, while 21 and 42
        // land exactly on 85 and 170.
        const uint32_t v = uint32_t(std::lround(c * 255.0 / 63.0));
        // Red is the lowest byte of a palette entry but the highest of the three in the output, so
        // the conversion swaps the order of the components.
        EXPECT_EQ(core::palette_to_rgb888(rgb(c, 0, 0)), v << 16) << c;
        EXPECT_EQ(core::palette_to_rgb888(rgb(0, c, 0)), v << 8) << c;
        EXPECT_EQ(core::palette_to_rgb888(rgb(0, 0, c)), v) << c;
    }
    EXPECT_EQ(core::palette_to_rgb888(rgb(42, 21, 0)), 0xAA5500u);
    EXPECT_EQ(core::palette_to_rgb888(rgb(63, 63, 63)), 0xFFFFFFu);
}

TEST(Screen, ConversionGoesThroughTheCurrentPaletteAndKeepsThePitch) {
    auto s = make_screen();
    s->pixels[0][0] = 1;
    s->pixels[0][639] = 14;
    s->pixels[479][0] = 6;
    s->pixels[479][639] = 7;
    core::screen_remap(*s, 7, rgb(63, 0, 21));
    // The pitch counts pixels, not bytes. Thirteen spare columns per row show whether a row starts
    // at the right place and whether anything is written past column 639.
    constexpr int kPitch = kScreenWidth + 13;
    constexpr uint32_t kPad = 0xDEADBEEF;
    std::vector<uint32_t> out(size_t(kPitch) * kScreenHeight, kPad);
    core::screen_to_rgb888(*s, out.data(), kPitch);
    auto at = [&](int x, int y) { return out[size_t(y) * kPitch + x]; };
    EXPECT_EQ(at(0, 0), 0x0000AAu);
    EXPECT_EQ(at(639, 0), 0xFFFF55u);
    EXPECT_EQ(at(0, 479), 0xAA5500u);
    EXPECT_EQ(at(639, 479), 0xFF0055u);
    EXPECT_EQ(at(1, 0), 0u);
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = kScreenWidth; x < kPitch; ++x) ASSERT_EQ(at(x, y), kPad) << x << "," << y;
}

TEST(Screen, EveryCallThatMayChangeThePictureCountsAChange) {
    struct Case {
        const char* name;
        std::function<void(core::Screen&)> call;
        bool changes;
    };
    const Case cases[] = {
        {"reset", [](core::Screen& s) { core::screen_reset(s); }, true},
        {"line_to", [](core::Screen& s) { core::screen_line_to(s, 10, 10); }, true},
        {"clear", [](core::Screen& s) { core::screen_clear(s); }, true},
        {"remap", [](core::Screen& s) { core::screen_remap(s, 2, 0); }, true},
        {"draw_text", [](core::Screen& s) { core::screen_draw_text(s, "x", 1); }, true},
        {"erase_char",
         [](core::Screen& s) {
             core::screen_draw_text(s, "x", 1);
             // The character drawn first gives the erase something to remove, but it counts a
             // change itself, so the counter is set back to leave only the erase measured.
             s.revision = 100;
             core::screen_erase_char(s);
         },
         true},
        {"set_origin", [](core::Screen& s) { core::screen_set_origin(s, 1, 2); }, false},
        {"set_color", [](core::Screen& s) { core::screen_set_color(s, 4); }, false},
        {"move_to", [](core::Screen& s) { core::screen_move_to(s, 3, 4); }, false},
    };
    auto s = make_screen();
    for (const Case& c : cases) {
        s->revision = 100;
        c.call(*s);
        // Only a difference from 100 matters, not its size. A call counts even when the pixels end
        // up the same, as with the line drawn in color 0 on a black screen.
        EXPECT_EQ(s->revision != 100, c.changes) << c.name;
    }
}

// Rows top..bottom have mask; rows in no band have none.
struct Band {
    // Both ends are inclusive.
    int top, bottom;
    uint16_t mask;
};

// The rows where two mask sets differ, for a readable failure.
std::string mask_differences(const SegmentMasks& got, const SegmentMasks& want) {
    std::string out;
    // Stops after six rows, since a wrong scroll or clear can differ in all 480.
    int shown = 0;
    for (int y = 0; y < kScreenHeight && shown < 6; ++y) {
        if (got[y] == want[y]) continue;
        out +=
            " row " + std::to_string(y) + ": " + std::to_string(got[y]) + " not " + std::to_string(want[y]);
        ++shown;
    }
    return out;
}

TEST(Screen, EveryWriteMarksTheSegmentsItWroteAndNoOthers) {
    using Call = std::function<void(core::Screen&)>;
    auto line = [](int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
        return [=](core::Screen& s) {
            core::screen_move_to(s, x0, y0);
            core::screen_line_to(s, x1, y1);
        };
    };
    auto at_cell = [](int16_t column, int16_t row, Call then) {
        // Captures by value, because the returned function runs after the parameters are gone.
        // Setting the cursor fields directly reaches any cell without drawing, so no marks are
        // added before the call under test.
        return [=](core::Screen& s) {
            s.text_column = column;
            s.text_row = row;
            then(s);
        };
    };
    auto text = [](const char* bytes) {
        return [=](core::Screen& s) { core::screen_draw_text(s, bytes, std::strlen(bytes)); };
    };
    const Call erase = [](core::Screen& s) { core::screen_erase_char(s); };
    constexpr uint16_t kAll = core::kAllSegments;
    struct Case {
        const char* name;
        Call call;
        std::vector<Band> bands;
    };
    // Bit n of a mask stands for columns 64n to 64n + 63. Columns 60 to 70 touch segments 0 and 1,
    // hence 0x003; text column 79 covers pixels 632 to 639, hence 0x200. Text row r covers pixel
    // rows 16r to 16r + 15.
    const Case cases[] = {
        {"line across a segment boundary", line(60, 5, 70, 5), {{5, 5, 0x003}}},
        {"vertical line", line(100, 10, 100, 20), {{10, 20, 0x002}}},
        {"line clipped at both sides", line(-50, 30, 700, 30), {{30, 30, kAll}}},
        {"line off the screen", line(-10, -10, -1, -20), {}},
        {"diagonal",
         line(0, 0, 479, 479),
         {{0, 63, 0x001},
          {64, 127, 0x002},
          {128, 191, 0x004},
          {192, 255, 0x008},
          {256, 319, 0x010},
          {320, 383, 0x020},
          {384, 447, 0x040},
          {448, 479, 0x080}}},
        {"two lines in one row keep both marks",
         [&](core::Screen& s) {
             // The second line must add its bit to the first one's: segment 0 and segment 9
             // together make 0x201.
             line(0, 7, 10, 7)(s);
             line(600, 7, 610, 7)(s);
         },
         {{7, 7, 0x201}}},
        {"point at the logical origin",
         [&](core::Screen& s) {
             core::screen_set_origin(s, 320, 240);
             line(0, 0, 0, 0)(s);
         },
         {{240, 240, 0x020}}},
        {"clear", [](core::Screen& s) { core::screen_clear(s); }, {{0, 479, kAll}}},
        {"reset", [](core::Screen& s) { core::screen_reset(s); }, {{0, 479, kAll}}},
        {"text at the top left", text("ab"), {{0, 15, 0x001}}},
        {"text wrapping after the last column", at_cell(79, 2, text("x")), {{32, 47, 0x200}}},
        {"text wrapping on the last row scrolls", at_cell(79, 29, text("x")), {{0, 479, kAll}}},
        {"new line on the last row scrolls", at_cell(3, 29, text("\n")), {{0, 479, kAll}}},
        {"control bytes", text("\t\x01\x7f"), {}},
        {"erase in a row", at_cell(9, 1, erase), {{16, 31, 0x002}}},
        {"erase back into the row above", at_cell(0, 2, erase), {{16, 31, 0x200}}},
        {"erase at the top left", erase, {}},
        {"remap", [](core::Screen& s) { core::screen_remap(s, 3, rgb(1, 2, 3)); }, {}},
        {"color, position and origin",
         [](core::Screen& s) {
             core::screen_set_color(s, 5);
             core::screen_move_to(s, 1, 1);
             core::screen_set_origin(s, 2, 2);
         },
         {}},
    };
    auto s = make_screen();
    auto before = make_screen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: reset blanks the pixels and marks every row, so the fill has to
        // follow it, and the marks are dropped last, just before the snapshot.
        core::screen_reset(*s);
        core_test::fill_unwritable(s->pixels);
        core::screen_forget_changes(*s);
        std::memcpy(before->pixels, s->pixels, sizeof s->pixels);
        core::screen_set_color(*s, 9);
        c.call(*s);

        SegmentMasks want{};
        // Bands assign their mask instead of merging it, so the bands of one case must not share
        // rows.
        for (const Band& b : c.bands)
            for (int y = b.top; y <= b.bottom; ++y) want[y] = b.mask;
        const SegmentMasks got = core_test::marks_of(*s);
        EXPECT_EQ(got, want) << mask_differences(got, want);
        // Every written pixel differs from the fixture's, so this is exactly the
        // segments the call wrote.
        const SegmentMasks written = core_test::differing_segments(before->pixels, s->pixels);
        EXPECT_EQ(got, written) << mask_differences(got, written);
    }
    core::screen_forget_changes(*s);
    EXPECT_EQ(core_test::marks_of(*s), SegmentMasks{});
}

}  // namespace
