// Text on the graphics screen: 8 x 16 cells in an 80 x 30 grid, drawn in
// kTextColor on index 0. The text position always names a cell inside the grid:
// the position moves on as soon as a cell or a line is finished, and the
// picture scrolls as soon as the position would leave the bottom row.
#include <cstring>

#include "core/font.h"
#include "core/screen.h"

namespace core {

namespace {

constexpr int kCellWidth = kScreenWidth / kTextColumns;
constexpr int kCellHeight = kScreenHeight / kTextRows;
static_assert(kCellWidth == 8 && kCellHeight == 16, "the font is 8 x 16");
static_assert(kSegmentWidth % kCellWidth == 0, "a cell lies in one segment");

constexpr uint8_t kBlankGlyph[kCellHeight] = {};

void draw_cell(Screen& s, const uint8_t* glyph) {
    const int x0 = s.text_column * kCellWidth;
    const int y0 = s.text_row * kCellHeight;
    const uint16_t segment = segment_bit(x0);
    for (int r = 0; r < kCellHeight; ++r) {
        s.changed_segments[y0 + r] |= segment;
        const unsigned bits = glyph[r];
        uint8_t* row = &s.pixels[y0 + r][x0];
        for (int i = 0; i < kCellWidth; ++i) row[i] = (bits >> (7 - i)) & 1 ? kTextColor : 0;
    }
}

// Moves up the whole picture by one text row; the new bottom row is index 0.
void scroll_up(Screen& s) {
    constexpr int kKeptRows = kScreenHeight - kCellHeight;
    std::memmove(s.pixels[0], s.pixels[kCellHeight], sizeof s.pixels[0] * kKeptRows);
    std::memset(s.pixels[kKeptRows], 0, sizeof s.pixels[0] * kCellHeight);
    screen_mark_all(s);
}

void new_line(Screen& s) {
    s.text_column = 0;
    if (s.text_row + 1 < kTextRows) {
        ++s.text_row;
    } else {
        scroll_up(s);
    }
}

}  // namespace

// '\n' starts the next line. The other control bytes (0..31 and 127) draw
// nothing and leave the position alone: the font has no glyphs for them, and a
// blank cell would only hide what is underneath.
void screen_draw_text(Screen& s, const char* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const uint8_t c = static_cast<uint8_t>(bytes[i]);
        if (c == '\n') {
            new_line(s);
        } else if (c >= 32 && c != 127) {
            draw_cell(s, kFont8x16[c]);
            if (++s.text_column == kTextColumns) new_line(s);
        }
    }
    ++s.revision;
}

// Steps back one cell and blanks it. At the start of a row it goes back to the
// last cell of the row above, so a typed line that wrapped can be erased whole;
// at the top left it does nothing.
void screen_erase_char(Screen& s) {
    if (s.text_column > 0) {
        --s.text_column;
    } else if (s.text_row > 0) {
        --s.text_row;
        s.text_column = kTextColumns - 1;
    } else {
        return;
    }
    draw_cell(s, kBlankGlyph);
    ++s.revision;
}

}  // namespace core
