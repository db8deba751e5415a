/*
 * Drives the in-memory screen through its core functions and checks pixels, palette, pen state and
 * text cursor directly in the structure. The tests that need a screen each make their own, dirty
 * it first where a reset or clear is checked, and then compare what must be gone with what must
 * remain. Colors are written as six-bit components through rgb and checked again after conversion
 * to eight bits each.
 */
#include "screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "screen_fixture.h"

namespace {

using core::kScreenHeight;
using core::kScreenWidth;
using core_test::all_pixels_zero;
using core_test::make_screen;
using core_test::rgb;

// What a reset zeroes and a clear keeps. The tests fill it by position, so the order of the
// members matters.
struct Kept {
    int16_t origin_x, origin_y, color, pos_x, pos_y;
};

// The pixels and the text cursor must be zero after both reset and clear; only the rest differs
// and is passed in.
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
    // Spelled out instead of taken from kDefaultPalette, so that a wrong entry in that table shows
    // as well.
    const int32_t expected[16][3] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},   {42, 0, 0},   {42, 0, 42},
        {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63},  {21, 63, 21}, {21, 63, 63},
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
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(s->palette[i], rgb(expected[i][0], expected[i][1], expected[i][2])) << "index " << i;
        EXPECT_EQ(core::kDefaultPalette[i], s->palette[i]);
    }
    expect_state(*s, {0, 0, 0, 0, 0});
}

TEST(Screen, RemapSurvivesClearAndOnlyResetUndoesIt) {
    auto s = make_screen();
    core::screen_remap(*s, 5, rgb(10, 20, 30));
    core::screen_remap(*s, 15, -1);              // components keep their low six bits
    core::screen_remap(*s, 16, rgb(1, 1, 1));    // outside 0..15: ignored
    core::screen_remap(*s, -1, rgb(1, 1, 1));
    core::screen_clear(*s);
    // Starting from the defaults also proves that indexes 16 and -1 were ignored: cut to four bits
    // they would have changed entries 0 and 15.
    int32_t expected[16];
    std::copy(core::kDefaultPalette, core::kDefaultPalette + 16, expected);
    expected[5] = rgb(10, 20, 30);
    // -1 has every bit set, so each component reads as 63.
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
    // Moves the text cursor off its start, so that clear has something to put back.
    core::screen_draw_text(*s, "ab\ncd", 5);
    core::screen_clear(*s);
    // The position is 100, 50, where the line ended, and not the -100, 50 it was moved to.
    expect_state(*s, {320, 240, 12, 100, 50});
    // The next line starts where the last one ended.
    core::screen_line_to(*s, 100, 60);
    // Pixels are indexed by row first: 50 + 240 = 290 and 100 + 320 = 420.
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
    // The end lies at 32767 + 320 = 33087, which as a 16-bit value would be -32449. The line would
    // then lie wholly left of the screen and row 240 would stay empty.
    core::screen_line_to(*s, 32767, 0);
    for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(s->pixels[240][x], 3) << x;
    core::screen_clear(*s);
    core::screen_set_origin(*s, 32767, 32767);
    core::screen_move_to(*s, 32767, 32767);
    core::screen_line_to(*s, 32767, 32000);
    // Both sums are -65536 at the start point, which wraps to 0 in 16 bits, so a wrapping version
    // would set the top left pixel.
    core::screen_set_origin(*s, -32768, -32768);
    core::screen_move_to(*s, -32768, -32768);
    core::screen_line_to(*s, 0, -32768);
    EXPECT_TRUE(all_pixels_zero(*s));

    // Only the low four bits of a color index count.
    core::screen_set_origin(*s, 0, 0);
    core::screen_set_color(*s, 0x13);
    core::screen_move_to(*s, 5, 5);
    // A line of no length still sets its one pixel.
    core::screen_line_to(*s, 5, 5);
    EXPECT_EQ(s->pixels[5][5], 3);
}

TEST(Screen, EightBitColorsRoundTheSixBitComponents) {
    for (int c = 0; c < 64; ++c) {
        // Scales 0..63 to 0..255 with rounding: 21 gives 85, and 32 gives 129.52, so 130, where a
        // plain shift by two would give 128.
        const uint32_t v = uint32_t(std::lround(c * 255.0 / 63.0));
        EXPECT_EQ(core::palette_to_rgb888(rgb(c, 0, 0)), v << 16) << c;
        EXPECT_EQ(core::palette_to_rgb888(rgb(0, c, 0)), v << 8) << c;
        EXPECT_EQ(core::palette_to_rgb888(rgb(0, 0, c)), v) << c;
    }
    EXPECT_EQ(core::palette_to_rgb888(rgb(42, 21, 0)), 0xAA5500u);
    EXPECT_EQ(core::palette_to_rgb888(rgb(63, 63, 63)), 0xFFFFFFu);
}

TEST(Screen, ConversionGoesThroughTheCurrentPaletteAndKeepsThePitch) {
    auto s = make_screen();
    // The four corners carry different colors, so swapped axes or a wrong pitch put a color in the
    // wrong place.
    s->pixels[0][0] = 1;
    s->pixels[0][639] = 14;
    s->pixels[479][0] = 6;
    s->pixels[479][639] = 7;
    core::screen_remap(*s, 7, rgb(63, 0, 21));
    // The pitch counts pixels, not bytes: 653 for each row, of which the last 13 are padding.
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
    // The padding was filled beforehand, so a write past column 639 would show.
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = kScreenWidth; x < kPitch; ++x) ASSERT_EQ(at(x, y), kPad) << x << "," << y;
}

TEST(Screen, EveryCallThatMayChangeThePictureCountsAChange) {
    struct Case {
        const char* name;
        std::function<void(core::Screen&)> call;
        bool changes;
    };
    // The cases share one screen and run in order. erase_char needs a character to erase, and
    // drawing it counts a change too, so that case sets the counter back to 100 before the erase
    // itself.
    const Case cases[] = {
        {"reset", [](core::Screen& s) { core::screen_reset(s); }, true},
        {"line_to", [](core::Screen& s) { core::screen_line_to(s, 10, 10); }, true},
        {"clear", [](core::Screen& s) { core::screen_clear(s); }, true},
        {"remap", [](core::Screen& s) { core::screen_remap(s, 2, 0); }, true},
        {"draw_text", [](core::Screen& s) { core::screen_draw_text(s, "x", 1); }, true},
        {"erase_char", [](core::Screen& s) { core::screen_draw_text(s, "x", 1); s.changes = 100; core::screen_erase_char(s); }, true},
        {"set_origin", [](core::Screen& s) { core::screen_set_origin(s, 1, 2); }, false},
        {"set_color", [](core::Screen& s) { core::screen_set_color(s, 4); }, false},
        {"move_to", [](core::Screen& s) { core::screen_move_to(s, 3, 4); }, false},
    };
    auto s = make_screen();
    for (const Case& c : cases) {
        s->changes = 100;
        c.call(*s);
        // Only whether the counter moved is checked, not by how much.
        EXPECT_EQ(s->changes != 100, c.changes) << c.name;
    }
}

}  // namespace
