#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/font.h"
#include "screen_fixture.h"

namespace {

using core::kFont8x16;
using core::kScreenHeight;
using core::kScreenWidth;
using core::kTextColor;
using core_test::cell_shows;
using core_test::make_screen;

void draw(core::Screen& s, const std::string& text) { core::screen_draw_text(s, text.data(), text.size()); }

bool glyph_blank(uint8_t c) {
    for (int r = 0; r < 16; ++r)
        if (kFont8x16[c][r]) return false;
    return true;
}

TEST(Text, CharactersFillTheirCellsInOrder) {
    auto s = make_screen();
    std::memset(s->pixels, 3, sizeof s->pixels);  // the whole cell is written, not just the glyph
    draw(*s, "Ab\ncD");
    EXPECT_TRUE(cell_shows(*s, 0, 0, 'A'));
    EXPECT_TRUE(cell_shows(*s, 1, 0, 'b'));
    EXPECT_TRUE(cell_shows(*s, 0, 1, 'c'));
    EXPECT_TRUE(cell_shows(*s, 1, 1, 'D'));
    EXPECT_EQ(s->text_column, 2);
    EXPECT_EQ(s->text_row, 1);
    // Cells not written keep the picture.
    EXPECT_EQ(s->pixels[0][16], 3);
    EXPECT_EQ(s->pixels[31][16], 3);
    EXPECT_EQ(s->pixels[32][0], 3);
    // A byte above 127 is drawn with its code page 437 glyph.
    draw(*s, "\xC4\xB3");
    EXPECT_TRUE(cell_shows(*s, 2, 1, 0xC4));
    EXPECT_TRUE(cell_shows(*s, 3, 1, 0xB3));
}

TEST(Text, OtherControlBytesDrawNothingAndDoNotMove) {
    auto s = make_screen();
    std::memset(s->pixels, 3, sizeof s->pixels);
    draw(*s, "x");
    const std::string controls("\t\r\x01\x1b\x7f\x08\0", 7);
    draw(*s, controls);
    EXPECT_EQ(s->text_column, 1);
    EXPECT_EQ(s->text_row, 0);
    EXPECT_EQ(s->pixels[8][9], 3);
}

TEST(Text, WrapsAfterColumn80) {
    auto s = make_screen();
    draw(*s, std::string(79, '-'));
    EXPECT_EQ(s->text_column, 79);
    draw(*s, "|");
    EXPECT_TRUE(cell_shows(*s, 79, 0, '|'));
    EXPECT_EQ(s->text_column, 0);
    EXPECT_EQ(s->text_row, 1);
    draw(*s, "w");
    EXPECT_TRUE(cell_shows(*s, 0, 1, 'w'));
}

TEST(Text, BelowRow30ThePictureScrollsUpOneTextRow) {
    auto s = make_screen();
    draw(*s, "top\n");
    s->pixels[20][300] = 5;   // in text row 1
    s->pixels[479][639] = 9;  // in the last row
    draw(*s, std::string(28, '\n') + "Z");
    EXPECT_EQ(s->text_row, 29);
    EXPECT_TRUE(cell_shows(*s, 0, 29, 'Z'));

    draw(*s, "\n");
    EXPECT_EQ(s->text_row, 29);
    EXPECT_EQ(s->text_column, 0);
    EXPECT_EQ(s->pixels[4][300], 5);  // moved up 16 pixel rows
    EXPECT_EQ(s->pixels[463][639], 9);
    EXPECT_TRUE(cell_shows(*s, 0, 28, 'Z'));
    EXPECT_FALSE(cell_shows(*s, 0, 0, 't'));  // the first row scrolled away
    for (int y = 464; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(s->pixels[y][x], 0);

    // Wrapping in the last row scrolls too; text goes on at the start of row 30.
    draw(*s, std::string(80, 'q') + "r");
    EXPECT_TRUE(cell_shows(*s, 79, 28, 'q'));
    EXPECT_TRUE(cell_shows(*s, 0, 29, 'r'));
    EXPECT_TRUE(cell_shows(*s, 0, 27, 'Z'));
    EXPECT_EQ(s->pixels[447][639], 9);
}

TEST(Text, EraseStepsBackOneCellAcrossWrappedRowsButNotPastTheTop) {
    auto s = make_screen();
    draw(*s, "ab");
    core::screen_erase_char(*s);
    EXPECT_EQ(s->text_column, 1);
    EXPECT_TRUE(cell_shows(*s, 0, 0, 'a'));
    EXPECT_TRUE(cell_shows(*s, 1, 0, ' '));
    draw(*s, std::string(79, 'x') + "y");  // 'y' lands at the start of row 1
    EXPECT_TRUE(cell_shows(*s, 0, 1, 'y'));
    core::screen_erase_char(*s);
    core::screen_erase_char(*s);  // from the start of row 1 back to the end of row 0
    EXPECT_EQ(s->text_row, 0);
    EXPECT_EQ(s->text_column, 79);
    EXPECT_TRUE(cell_shows(*s, 0, 1, ' '));
    EXPECT_TRUE(cell_shows(*s, 79, 0, ' '));
    EXPECT_TRUE(cell_shows(*s, 78, 0, 'x'));

    core::screen_clear(*s);
    draw(*s, "k");
    core::screen_erase_char(*s);
    core::screen_erase_char(*s);
    EXPECT_EQ(s->text_column, 0);
    EXPECT_EQ(s->text_row, 0);
    EXPECT_TRUE(cell_shows(*s, 0, 0, ' '));
}

TEST(Font, GlyphsAreLegibleAndMapToCodePage437) {
    EXPECT_FALSE(glyph_blank('A'));
    EXPECT_NE(std::memcmp(kFont8x16[uint8_t('A')], kFont8x16[uint8_t('B')], 16), 0);
    EXPECT_TRUE(glyph_blank(' '));
    for (int c = 33; c < 127; ++c) EXPECT_FALSE(glyph_blank(uint8_t(c))) << c;
    for (int c = 0xB0; c <= 0xDF; ++c) EXPECT_FALSE(glyph_blank(uint8_t(c))) << c;  // box drawing and blocks
    EXPECT_EQ(core::kCp437ToUnicode[0xC4], 0x2500u);
    EXPECT_EQ(core::kCp437ToUnicode[0x82], 0x00E9u);  // é
    EXPECT_EQ(core::kCp437ToUnicode[0xDB], 0x2588u);  // full block
    // The horizontal box line is one solid row of pixels.
    int solid_rows = 0;
    for (int r = 0; r < 16; ++r) solid_rows += kFont8x16[0xC4][r] == 0xFF;
    EXPECT_GE(solid_rows, 1);
}

TEST(Font, UnicodeToCodePage437IsTheReverseLookup) {
    for (int b = 128; b < 256; ++b) EXPECT_EQ(core::unicode_to_cp437(core::kCp437ToUnicode[b]), b) << b;
    for (uint32_t c = 0; c < 128; ++c) EXPECT_EQ(core::unicode_to_cp437(c), int16_t(c));
    EXPECT_EQ(core::unicode_to_cp437(0x20AC), -1);  // euro sign
    EXPECT_EQ(core::unicode_to_cp437(0x4E00), -1);
    EXPECT_EQ(core::unicode_to_cp437(0x1F600), -1);
}

}  // namespace
