// A screen on the heap (it is 300 KB) and small helpers the core tests share.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/font.h"
#include "core/screen.h"

namespace core_test {

inline std::unique_ptr<core::Screen> make_screen() {
    auto s = std::make_unique<core::Screen>();
    core::screen_reset(*s);
    return s;
}

// Whether the cell at (column, row) shows exactly glyph c: glyph pixels in the
// text color and the rest of the cell 0.
inline bool cell_shows(const core::Screen& s, int column, int row, uint8_t c) {
    for (int r = 0; r < 16; ++r)
        for (int i = 0; i < 8; ++i) {
            const uint8_t want = (core::kFont8x16[c][r] >> (7 - i)) & 1 ? core::kTextColor : 0;
            if (s.pixels[row * 16 + r][column * 8 + i] != want) return false;
        }
    return true;
}

inline bool all_pixels_zero(const core::Screen& s) {
    return std::all_of(&s.pixels[0][0], &s.pixels[0][0] + sizeof s.pixels, [](uint8_t p) { return p == 0; });
}

using SegmentMasks = std::array<uint16_t, core::kScreenHeight>;

// Fills the pixels with values of 16 and above, which no core call writes, so
// that every pixel a call writes differs from what was there before. Rows
// differ from the rows a text row below, so a scroll changes every row too.
inline void fill_unwritable(uint8_t (*pixels)[core::kScreenWidth]) {
    for (int y = 0; y < core::kScreenHeight; ++y) std::memset(pixels[y], 0x40 + y % 13, core::kScreenWidth);
}

// Per row, the segments in which the two pictures differ.
inline SegmentMasks differing_segments(const uint8_t (*a)[core::kScreenWidth],
                                       const uint8_t (*b)[core::kScreenWidth]) {
    SegmentMasks out{};
    for (int y = 0; y < core::kScreenHeight; ++y)
        for (int seg = 0; seg < core::kSegments; ++seg) {
            const int x = seg * core::kSegmentWidth;
            if (std::memcmp(a[y] + x, b[y] + x, core::kSegmentWidth) != 0) out[y] |= uint16_t(1u << seg);
        }
    return out;
}

inline SegmentMasks marks_of(const core::Screen& s) {
    SegmentMasks out;
    std::copy(std::begin(s.changed_segments), std::end(s.changed_segments), out.begin());
    return out;
}

inline int32_t rgb(int32_t r, int32_t g, int32_t b) { return r + g * 256 + b * 65536; }

}  // namespace core_test
