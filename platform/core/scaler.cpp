// Nearest-neighbour integer scaling straight into the output. In each screen
// row every run of segments the screen marked as changed goes through the
// palette into the first output row of its blocks and is copied down to the
// others. An animation that changes a few lines a frame then writes a small
// part of a large window and reads nothing of it.
#include "core/scaler.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace core {

namespace {

// Scale 0 stands for any scale, passed at run time; the common ones are
// template arguments so that the compiler unrolls the inner loop.
template <int Scale>
void widen(const uint8_t* src, const uint32_t* colors, uint32_t* row, int first, int last, int scale) {
    const int step = Scale != 0 ? Scale : scale;
    for (int x = first; x <= last; ++x) {
        const uint32_t pixel = colors[src[x] & 15];
        uint32_t* block = row + x * step;
        for (int k = 0; k < step; ++k) block[k] = pixel;
    }
}

template <int Scale>
Box refresh(Screen& s, const Shown& shown, uint32_t* dst, ptrdiff_t pitch, int scale) {
    Box box{kScreenWidth, kScreenHeight, -1, -1};
    for (int y = 0; y < kScreenHeight; ++y) {
        unsigned marks = s.changed_segments[y];
        if (marks == 0) continue;
        s.changed_segments[y] = 0;
        uint32_t* row = dst + y * scale * pitch;
        while (marks != 0) {
            // The next run of marked segments, first..last.
            const int first = std::countr_zero(marks);
            const int last = first + std::countr_one(marks >> first) - 1;
            marks &= ~0u << (last + 1);
            const int left = first * kSegmentWidth, right = last * kSegmentWidth + kSegmentWidth - 1;
            widen<Scale>(s.pixels[y], shown.colors, row, left, right, scale);
            const size_t bytes = sizeof(uint32_t) * static_cast<size_t>(right - left + 1) * scale;
            uint32_t* written = row + left * scale;
            for (int k = 1; k < scale; ++k) std::memcpy(written + k * pitch, written, bytes);
            box.left = std::min(box.left, left);
            box.right = std::max(box.right, right);
        }
        box.top = std::min(box.top, y);
        box.bottom = y;
    }
    return box;
}

// Through the palette in the output's pixel format, writing everything when
// the output shows nothing known or any of its 16 colors changed.
Box scale_into(Screen& s, Shown& shown, uint32_t* dst, int dst_pitch, int scale,
               uint32_t (*format)(int32_t)) {
    bool full = !shown.valid;
    for (int i = 0; i < 16; ++i) {
        const uint32_t color = format(s.palette[i]);
        full = full || color != shown.colors[i];
        shown.colors[i] = color;
    }
    shown.valid = true;
    if (full) screen_mark_all(s);
    switch (scale) {
        case 1:
            return refresh<1>(s, shown, dst, dst_pitch, 1);
        case 2:
            return refresh<2>(s, shown, dst, dst_pitch, 2);
        case 3:
            return refresh<3>(s, shown, dst, dst_pitch, 3);
        case 4:
            return refresh<4>(s, shown, dst, dst_pitch, 4);
        default:
            return refresh<0>(s, shown, dst, dst_pitch, scale);
    }
}

}  // namespace

Box screen_to_rgb888_scaled(Screen& s, Shown& shown, uint32_t* dst, int dst_pitch, int scale) {
    return scale_into(s, shown, dst, dst_pitch, scale, palette_to_rgb888);
}

uint32_t palette_to_rgba(int32_t entry) {
    const uint32_t rgb = palette_to_rgb888(entry);
    return 0xff000000u | (rgb & 0xffu) << 16 | (rgb & 0xff00u) | (rgb >> 16 & 0xffu);
}

Box screen_to_rgba_scaled(Screen& s, Shown& shown, uint32_t* dst, int dst_pitch, int scale) {
    return scale_into(s, shown, dst, dst_pitch, scale, palette_to_rgba);
}

}  // namespace core
