/*
 * Changes the indexed screen and keeps the records a present relies on. Drawing and clearing mark
 * segments and raise revision; a palette change raises revision alone, since the scaler compares
 * the colors itself. Origin, color and position are state that later lines read, so setting them
 * makes no present due.
 */
#include "core/screen.h"

#include <cstring>

#include "core/raster.h"

namespace core {

namespace {

// Red sits in the lowest byte and blue in the third, the reverse of 0xRRGGBB.
constexpr int32_t rgb(int32_t r, int32_t g, int32_t b) { return r + g * 256 + b * 65536; }

}  // namespace

// The 16-color set of the 640 x 480 mode.
const int32_t kDefaultPalette[16] = {
    rgb(0, 0, 0),    rgb(0, 0, 42),   rgb(0, 42, 0),   rgb(0, 42, 42),  rgb(42, 0, 0),   rgb(42, 0, 42),
    rgb(42, 21, 0),  rgb(42, 42, 42), rgb(21, 21, 21), rgb(21, 21, 63), rgb(21, 63, 21), rgb(21, 63, 63),
    rgb(63, 21, 21), rgb(63, 21, 63), rgb(63, 63, 21), rgb(63, 63, 63),
};

void screen_reset(Screen& s) {
    std::memset(s.pixels, 0, sizeof s.pixels);
    std::memcpy(s.palette, kDefaultPalette, sizeof s.palette);
    s.origin_x = s.origin_y = 0;
    s.color = 0;
    s.pos_x = s.pos_y = 0;
    s.text_column = s.text_row = 0;
    screen_mark_all(s);
    ++s.revision;
}

void screen_set_origin(Screen& s, int16_t x, int16_t y) {
    s.origin_x = x;
    s.origin_y = y;
}

// Only the low four bits select a color, as on the 16-color hardware.
void screen_set_color(Screen& s, int16_t index) { s.color = static_cast<int16_t>(index & 15); }

void screen_move_to(Screen& s, int16_t x, int16_t y) {
    s.pos_x = x;
    s.pos_y = y;
}

void screen_line_to(Screen& s, int16_t x, int16_t y) {
    // Position plus origin can reach 65534, past int16_t, so the sums are int32_t and raster_line
    // clips them. The position is stored without the origin: a later screen_set_origin also shifts
    // where the next line starts.
    raster_line(s.pixels, s.changed_segments, int32_t{s.pos_x} + s.origin_x, int32_t{s.pos_y} + s.origin_y,
                int32_t{x} + s.origin_x, int32_t{y} + s.origin_y, static_cast<uint8_t>(s.color & 15));
    s.pos_x = x;
    s.pos_y = y;
    ++s.revision;
}

void screen_clear(Screen& s) {
    std::memset(s.pixels, 0, sizeof s.pixels);
    s.text_column = s.text_row = 0;
    screen_mark_all(s);
    ++s.revision;
}

// Indexes outside 0..15 are ignored; each component keeps its low six bits.
void screen_remap(Screen& s, int16_t index, int32_t color) {
    if (index < 0 || index > 15) return;
    s.palette[index] = color & 0x3f3f3f;
    ++s.revision;
}

uint32_t palette_to_rgb888(int32_t entry) {
    auto to8 = [entry](int shift) {
        uint32_t c = static_cast<uint32_t>(entry >> shift) & 63;
        // Scales 0..63 to 0..255, rounded to the nearest: 21 gives 5386 / 63 = 85, and 63 gives
        // 255.
        return (c * 255 + 31) / 63;
    };
    return to8(0) << 16 | to8(8) << 8 | to8(16);
}

void screen_to_rgb888(const Screen& s, uint32_t* dst, int dst_pitch) {
    uint32_t lut[16];
    for (int i = 0; i < 16; ++i) lut[i] = palette_to_rgb888(s.palette[i]);
    for (int y = 0; y < kScreenHeight; ++y) {
        const uint8_t* src = s.pixels[y];
        uint32_t* row = dst + static_cast<ptrdiff_t>(y) * dst_pitch;
        // The mask keeps the lookup inside the 16 entries whatever the pixel byte holds.
        for (int x = 0; x < kScreenWidth; ++x) row[x] = lut[src[x] & 15];
    }
}

void screen_mark_all(Screen& s) {
    for (uint16_t& row : s.changed_segments) row = kAllSegments;
}

// Drops only the marks; pixels and revision stay as they are.
void screen_forget_changes(Screen& s) { std::memset(s.changed_segments, 0, sizeof s.changed_segments); }

}  // namespace core
