// The indexed 640 x 480 screen: the only copy of the picture. Every backend
// draws into one of these; presenting converts it through the palette.
#pragma once

#include <cstddef>
#include <cstdint>

namespace core {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr int kTextColumns = 80;  // 8 x 16 cells
inline constexpr int kTextRows = 30;
inline constexpr uint8_t kTextColor = 7;  // light gray, as the PC's console writes

// Every row is cut into segments of 64 pixels; a bit per segment says it was
// written since the presenter last showed it.
inline constexpr int kSegmentWidth = 64;
inline constexpr int kSegments = kScreenWidth / kSegmentWidth;
inline constexpr uint16_t kAllSegments = (1u << kSegments) - 1;
static_assert(kSegments * kSegmentWidth == kScreenWidth && kSegments <= 16);

// The bit of the segment holding column x (0..kScreenWidth-1).
constexpr uint16_t segment_bit(int x) { return static_cast<uint16_t>(1u << (x / kSegmentWidth)); }

// Palette entries are red + green * 256 + blue * 65536, each component 0..63.
extern const int32_t kDefaultPalette[16];

struct Screen {
    uint8_t pixels[kScreenHeight][kScreenWidth];  // color index 0..15 per pixel
    int32_t palette[16];
    int16_t origin_x, origin_y;  // physical = logical + origin
    int16_t color;               // index of later lines
    int16_t pos_x, pos_y;        // current position, logical
    int16_t text_column, text_row;
    uint32_t revision;  // bumped by every call that may change what is shown
    // Per row, the segments whose pixels were written since the presenter
    // cleared them. Every core call that writes pixels sets them; a palette
    // change does not (the presenter compares colors itself).
    uint16_t changed_segments[kScreenHeight];
};

// All pixels 0, default palette, origin (0, 0), color 0, position (0, 0), text
// top left, every segment marked changed.
void screen_reset(Screen& s);
void screen_set_origin(Screen& s, int16_t x, int16_t y);
void screen_set_color(Screen& s, int16_t index);
void screen_move_to(Screen& s, int16_t x, int16_t y);
void screen_line_to(Screen& s, int16_t x, int16_t y);
// Pixels to 0 and text position to the top left; palette, color, origin and position stay.
void screen_clear(Screen& s);
void screen_remap(Screen& s, int16_t index, int32_t color);
// Draws bytes (code page 437) at the text position: '\n' starts the next line,
// text wraps after column 80 and the picture scrolls up a text row below row 30.
void screen_draw_text(Screen& s, const char* bytes, size_t length);
// Steps the text position back one cell and blanks it; from the start of a row
// it goes back to the end of the row above, and at the top left it does nothing.
void screen_erase_char(Screen& s);

// 6-bit palette entry to 0xRRGGBB, each component (c * 255 + 31) / 63.
uint32_t palette_to_rgb888(int32_t entry);
// Converts the screen through its palette; dst_pitch is in pixels. Leaves the
// change marks alone. The program presents through core::Presenter instead:
// this is the tests' reference picture (tests/core, tests/e2e).
void screen_to_rgb888(const Screen& s, uint32_t* dst, int dst_pitch);
// Marks every segment of every row changed.
void screen_mark_all(Screen& s);
// Clears every change mark: for a presenter that has just shown the whole screen.
void screen_forget_changes(Screen& s);

}  // namespace core
