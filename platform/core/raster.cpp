#include "raster.h"

namespace core {

namespace {

__extension__ typedef unsigned __int128 u128;

// Walks the major axis a from a0 to a1 (a0 <= a1, |b1 - b0| <= a1 - a0) and sets
// b = b0 + round((a - a0) * db / da), halves rounded up. The end points are put
// in this canonical order first, so the pixel set does not depend on which end
// the caller named first. Only the part of the major axis inside 0..a_size-1
// is walked; the minor coordinate at its first step is computed exactly, so
// clipping never moves a pixel.
template <typename Plot>
void walk(int64_t a0, int64_t b0, int64_t a1, int64_t b1, int64_t a_size, int64_t b_size, Plot plot) {
    if (a0 > a1) {
        int64_t t = a0;
        a0 = a1;
        a1 = t;
        t = b0;
        b0 = b1;
        b1 = t;
    }
    const int64_t da = a1 - a0;
    const int64_t db = b1 - b0;
    if (da == 0) {
        if (a0 >= 0 && a0 < a_size && b0 >= 0 && b0 < b_size) plot(a0, b0);
        return;
    }
    const int64_t lo = a0 > 0 ? a0 : 0;
    const int64_t hi = a1 < a_size - 1 ? a1 : a_size - 1;
    if (lo > hi) return;

    // b - b0 = floor(((a - a0) * 2 * db + da) / (2 * da)), with remainder r in 0..2da-1.
    // The product needs up to 66 bits for int32 end points.
    const int64_t den = 2 * da;
    const u128 prod = static_cast<u128>(lo - a0) * static_cast<u128>(db < 0 ? -2 * db : 2 * db);
    int64_t q, r;
    if (db >= 0) {
        const u128 num = prod + static_cast<u128>(da);
        q = static_cast<int64_t>(num / static_cast<u128>(den));
        r = static_cast<int64_t>(num % static_cast<u128>(den));
    } else if (prod <= static_cast<u128>(da)) {
        const u128 num = static_cast<u128>(da) - prod;
        q = static_cast<int64_t>(num / static_cast<u128>(den));
        r = static_cast<int64_t>(num % static_cast<u128>(den));
    } else {
        const u128 neg = prod - static_cast<u128>(da);  // num = -neg
        const u128 up = (neg + static_cast<u128>(den) - 1) / static_cast<u128>(den);
        q = -static_cast<int64_t>(up);
        r = static_cast<int64_t>(up * static_cast<u128>(den) - neg);
    }

    int64_t b = b0 + q;
    const int64_t step = 2 * db;  // |step| <= den, so one correction per pixel suffices
    for (int64_t a = lo; a <= hi; ++a) {
        if (b >= 0 && b < b_size) plot(a, b);
        r += step;
        if (r >= den) {
            r -= den;
            ++b;
        } else if (r < 0) {
            r += den;
            --b;
        }
    }
}

int64_t magnitude(int64_t v) { return v < 0 ? -v : v; }

}  // namespace

void raster_line(uint8_t (*pixels)[kScreenWidth], int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                 uint8_t index) {
    const int64_t dx = int64_t{x1} - x0;
    const int64_t dy = int64_t{y1} - y0;
    if (magnitude(dx) >= magnitude(dy)) {
        walk(x0, y0, x1, y1, kScreenWidth, kScreenHeight, [&](int64_t x, int64_t y) { pixels[y][x] = index; });
    } else {
        walk(y0, x0, y1, x1, kScreenHeight, kScreenWidth, [&](int64_t y, int64_t x) { pixels[y][x] = index; });
    }
}

}  // namespace core
