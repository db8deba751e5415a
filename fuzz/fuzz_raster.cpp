// Fuzzes the line rasterizer, with end points anywhere in the int32 range,
// against a reference that computes each point of the whole, unclipped line on
// its own with exact integer arithmetic and keeps those on the screen.
//
// Both entry points are checked, each end point first: the pixels written are
// exactly the reference's, and the marking variant sets exactly the segment
// bits of the rows that hold one of them, on top of the marks already set.
// Writes outside the screen are caught by the address sanitizer.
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

__extension__ typedef __int128 i128;

i128 floor_div(i128 n, i128 d) {  // d > 0
    const i128 q = n / d;
    return n % d < 0 ? q - 1 : q;
}

struct Point {
    int32_t x, y;
};

// The reference line: along its major axis (x when |dx| >= |dy|), from the
// end point with the smaller major coordinate, every step a gets the minor
// coordinate b0 + (a - a0) * db / da rounded to the nearest integer, halves
// up. Only the steps inside the screen's range of a can be on the screen, so
// only those are computed; each one is exact and independent of the others.
// Returns the number of points on the screen written to out.
size_t reference_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Point* out) {
    const bool flat = std::llabs(int64_t{x1} - x0) >= std::llabs(int64_t{y1} - y0);
    int64_t a0 = flat ? x0 : y0, b0 = flat ? y0 : x0, a1 = flat ? x1 : y1, b1 = flat ? y1 : x1;
    if (a0 > a1) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    const int64_t a_size = flat ? kScreenWidth : kScreenHeight;
    const int64_t b_size = flat ? kScreenHeight : kScreenWidth;
    const int64_t da = a1 - a0, db = b1 - b0;
    size_t n = 0;
    for (int64_t a = std::max<int64_t>(a0, 0); a <= std::min<int64_t>(a1, a_size - 1); ++a) {
        const int64_t b =
            da == 0 ? b0 : b0 + static_cast<int64_t>(floor_div(i128{2} * (a - a0) * db + da, i128{2} * da));
        if (b < 0 || b >= b_size) continue;
        out[n++] = flat ? Point{static_cast<int32_t>(a), static_cast<int32_t>(b)}
                        : Point{static_cast<int32_t>(b), static_cast<int32_t>(a)};
    }
    return n;
}

// Pixels that no index can have: every pixel the rasterizer writes shows.
constexpr uint8_t kUntouched = 0xEE;

struct Buffers {
    Pixels pixels, untouched;
    uint16_t marks[kScreenHeight], want_marks[kScreenHeight];
    Point points[kScreenWidth + kScreenHeight];
};
Buffers* buffers = [] {
    auto* b = new Buffers;
    std::memset(b->pixels, kUntouched, sizeof b->pixels);
    std::memset(b->untouched, kUntouched, sizeof b->untouched);
    return b;
}();

// The screen holds exactly the reference points in index, and is left
// untouched again for the next line.
void check_pixels(Buffers& s, size_t points, uint8_t index) {
    for (size_t i = 0; i < points; ++i) {
        uint8_t& p = s.pixels[s.points[i].y][s.points[i].x];
        FUZZ_CHECK(p == index);
        p = kUntouched;
    }
    FUZZ_CHECK(std::memcmp(s.pixels, s.untouched, sizeof s.pixels) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Buffers& s = *buffers;
    fuzz::Bytes in(data, size);
    for (int lines = 0; !in.empty() && lines < 16; ++lines) {
        const int32_t x0 = coordinate(in, kScreenWidth), y0 = coordinate(in, kScreenHeight);
        const int32_t x1 = coordinate(in, kScreenWidth), y1 = coordinate(in, kScreenHeight);
        const uint8_t index = in.byte() % 16;
        const uint16_t earlier_marks = in.u16();  // segments marked before this line, a pattern by row
        const size_t points = reference_line(x0, y0, x1, y1, s.points);

        // Each entry point, each end point first.
        for (int run = 0; run < 4; ++run) {
            const bool reversed = run & 1, marking = run & 2;
            const int32_t from_x = reversed ? x1 : x0, from_y = reversed ? y1 : y0;
            const int32_t to_x = reversed ? x0 : x1, to_y = reversed ? y0 : y1;
            if (!marking) {
                core::raster_line(s.pixels, from_x, from_y, to_x, to_y, index);
                check_pixels(s, points, index);
                continue;
            }
            for (int y = 0; y < kScreenHeight; ++y) {
                const unsigned pattern = earlier_marks >> (y % 7) | earlier_marks << (y % 5);
                s.marks[y] = static_cast<uint16_t>(pattern & core::kAllSegments);
            }
            std::memcpy(s.want_marks, s.marks, sizeof s.marks);
            for (size_t i = 0; i < points; ++i)
                s.want_marks[s.points[i].y] |= core::segment_bit(s.points[i].x);
            core::raster_line(s.pixels, s.marks, from_x, from_y, to_x, to_y, index);
            check_pixels(s, points, index);
            FUZZ_CHECK(std::memcmp(s.marks, s.want_marks, sizeof s.marks) == 0);
        }
    }
    return 0;
}
