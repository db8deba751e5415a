// Nearest-neighbour integer scaling straight into the output: each screen row
// goes through the palette into the first output row of its block, and that
// row is copied down to the others.
#include "sdl_scale.h"

#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <cstring>

namespace sdl_backend {

Placement place_picture(int output_width, int output_height) {
    Placement p{};
    const int scale =
        std::min(output_width / core::kScreenWidth, output_height / core::kScreenHeight);
    if (scale >= 1) {
        p.scale = scale;
        p.width = core::kScreenWidth * scale;
        p.height = core::kScreenHeight * scale;
    } else if (output_width * core::kScreenHeight >= output_height * core::kScreenWidth) {
        p.height = output_height;  // wider than 4:3: bars left and right
        p.width = output_height * core::kScreenWidth / core::kScreenHeight;
    } else {
        p.width = output_width;
        p.height = output_width * core::kScreenHeight / core::kScreenWidth;
    }
    p.x = (output_width - p.width) / 2;
    p.y = (output_height - p.height) / 2;
    return p;
}

namespace {

// One screen row through the palette into the first output row of its block,
// each pixel repeated scale times. Common scales are unrolled by the compiler.
template <int Scale>
void widen_row(const uint8_t* src, const uint32_t* lut, uint32_t* row, int scale = Scale) {
    for (int x = 0; x < core::kScreenWidth; ++x) {
        const uint32_t pixel = lut[src[x] & 15];
        uint32_t* block = row + x * scale;
        for (int k = 0; k < scale; ++k) block[k] = pixel;
    }
}

}  // namespace

void screen_to_rgb888_scaled(const core::Screen& s, uint32_t* dst, int dst_pitch, int scale) {
    uint32_t lut[16];
    for (int i = 0; i < 16; ++i) lut[i] = core::palette_to_rgb888(s.palette[i]);
    const size_t row_bytes = sizeof(uint32_t) * core::kScreenWidth * scale;
    for (int y = 0; y < core::kScreenHeight; ++y) {
        uint32_t* row = dst + static_cast<ptrdiff_t>(y) * scale * dst_pitch;
        switch (scale) {
            case 1: widen_row<1>(s.pixels[y], lut, row); break;
            case 2: widen_row<2>(s.pixels[y], lut, row); break;
            case 3: widen_row<3>(s.pixels[y], lut, row); break;
            case 4: widen_row<4>(s.pixels[y], lut, row); break;
            default: widen_row<0>(s.pixels[y], lut, row, scale); break;
        }
        for (int k = 1; k < scale; ++k) std::memcpy(row + k * dst_pitch, row, row_bytes);
    }
}

}  // namespace sdl_backend
