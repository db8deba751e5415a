// Fuzzes the line rasterizer with end points anywhere in the int32 range.
//
// For every segment: drawing it either way round gives the same pixels; it
// changes nothing outside its bounding box and the screen; both end points are
// set when they are on the screen; and drawing it again in index 0 leaves none
// of its pixels. Writes outside the screen are caught by the address sanitizer.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/raster.h"
#include "fuzz_support.h"

namespace {

using core::kScreenHeight;
using core::kScreenWidth;
using Pixels = uint8_t[kScreenHeight][kScreenWidth];

// Mostly near the screen, where clipping decides, sometimes anywhere.
int32_t coordinate(fuzz::Bytes& in, int32_t size) {
    const uint8_t kind = in.byte();
    const int32_t near = static_cast<int16_t>(in.u16()) % (2 * size) - size / 2;
    if (kind < 160) return near;
    if (kind < 200) return static_cast<int16_t>(in.u16());
    if (kind < 240) {
        const uint32_t hi = in.u16();
        return static_cast<int32_t>(hi << 16 | in.u16());
    }
    const int32_t edges[] = {INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MAX - 1, -1,
                             0,         size - 1,      size,      INT16_MIN,     INT16_MAX};
    return edges[kind % std::size(edges)];
}

bool on_screen(int32_t x, int32_t y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }

struct Screens {
    Pixels a, b, before;
};
Screens* screens = new Screens;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Screens& s = *screens;
    std::memset(s.a, 0, sizeof s.a);
    fuzz::Bytes in(data, size);
    for (int segments = 0; !in.empty() && segments < 16; ++segments) {
        const int32_t x0 = coordinate(in, kScreenWidth), y0 = coordinate(in, kScreenHeight);
        const int32_t x1 = coordinate(in, kScreenWidth), y1 = coordinate(in, kScreenHeight);
        const uint8_t index = in.byte() % 15 + 1;

        std::memcpy(s.before, s.a, sizeof s.a);
        std::memcpy(s.b, s.a, sizeof s.a);
        core::raster_line(s.a, x0, y0, x1, y1, index);
        core::raster_line(s.b, x1, y1, x0, y0, index);
        FUZZ_CHECK(std::memcmp(s.a, s.b, sizeof s.a) == 0);

        if (on_screen(x0, y0)) FUZZ_CHECK(s.a[y0][x0] == index);
        if (on_screen(x1, y1)) FUZZ_CHECK(s.a[y1][x1] == index);

        // Erasing clears every pixel of the segment, also where it covered
        // earlier lines, and nothing else.
        core::raster_line(s.b, x0, y0, x1, y1, 0);

        const int64_t left = std::min(x0, x1), right = std::max(x0, x1);
        const int64_t top = std::min(y0, y1), bottom = std::max(y0, y1);
        for (int y = 0; y < kScreenHeight; ++y) {
            if (std::memcmp(s.a[y], s.before[y], kScreenWidth) == 0 &&
                std::memcmp(s.b[y], s.a[y], kScreenWidth) == 0) {
                continue;
            }
            for (int x = 0; x < kScreenWidth; ++x) {
                const bool drawn = s.a[y][x] != s.before[y][x];
                const bool erased = s.b[y][x] != s.a[y][x];
                if (!drawn && !erased) continue;
                FUZZ_CHECK(x >= left && x <= right && y >= top && y <= bottom);
                FUZZ_CHECK(s.a[y][x] == index && s.b[y][x] == 0);
            }
        }
        // Keep some erased segments so that later lines cross gaps and older lines.
        if (in.byte() & 1) std::memcpy(s.a, s.b, sizeof s.a);
    }
    return 0;
}
