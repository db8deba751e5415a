#include "core/raster.h"

#include <cstring>

namespace core {

namespace {

__extension__ typedef unsigned __int128 u128;

// A line walked along its major axis a, with b the minor coordinate:
// b = b0 + round((a - a0) * db / da), halves rounded up, for a from a0 to a1
// (a0 <= a1, |b1 - b0| <= a1 - a0). The end points are put in this canonical
// order first, so the pixel set does not depend on which end the caller named
// first. Only the steps lo..hi inside 0..a_size-1 are walked; the minor
// coordinate at lo is computed exactly, so clipping never moves a pixel.
struct Walk {
    int64_t lo, hi;  // lo > hi: no step on the screen
    int64_t b, r;    // b at lo, and the remainder 0..den-1 that moves it on
    int64_t den, step;
};

Walk start_walk(int64_t a0, int64_t b0, int64_t a1, int64_t b1, int64_t a_size) {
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
    Walk w{a0 > 0 ? a0 : 0, a1 < a_size - 1 ? a1 : a_size - 1, b0, 0, 1, 0};
    if (da == 0 || w.lo > w.hi) return w;  // a point: one step that never moves b

    // b - b0 = floor(((a - a0) * 2 * db + da) / (2 * da)), with remainder r in 0..2da-1.
    // The product needs up to 66 bits for int32 end points.
    const int64_t den = 2 * da;
    const u128 prod = static_cast<u128>(w.lo - a0) * static_cast<u128>(db < 0 ? -2 * db : 2 * db);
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
    w.b = b0 + q;
    w.r = r;
    w.den = den;
    w.step = 2 * db;  // |step| <= den, so one correction per step suffices
    return w;
}

// Calls plot(a, b) for every step whose pixel is inside 0..b_size-1.
template <typename Plot>
void walk_pixels(const Walk& w, int64_t b_size, Plot plot) {
    int64_t b = w.b, r = w.r;
    for (int64_t a = w.lo; a <= w.hi; ++a) {
        if (b >= 0 && b < b_size) plot(a, b);
        r += w.step;
        if (r >= w.den) {
            r -= w.den;
            ++b;
        } else if (r < 0) {
            r += w.den;
            --b;
        }
    }
}

int64_t floor_div(int64_t n, int64_t d) {  // d > 0
    const int64_t q = n / d;
    return n % d < 0 ? q - 1 : q;
}

// Cuts the steps into blocks of kSegmentWidth aligned on a and calls
// block(a_first, a_last, b_first, r_first, b_last) for each, with the state
// at its first step and b at its last. Jumps a block at a time, so it costs a
// few operations per block and no work per pixel.
template <typename Block>
void walk_blocks(const Walk& w, Block block) {
    // Steps from a block's first to its last; also the mask that gives a block's last step.
    constexpr int64_t kBlockLastStep = kSegmentWidth - 1;
    const int64_t full_q = floor_div(kBlockLastStep * w.step, w.den);
    const int64_t full_r = kBlockLastStep * w.step - full_q * w.den;
    int64_t a = w.lo, b = w.b, r = w.r;
    for (;;) {
        const int64_t last = (a | kBlockLastStep) < w.hi ? (a | kBlockLastStep) : w.hi;
        const int64_t b_first = b, r_first = r;
        if (last - a == kBlockLastStep) {
            b += full_q;
            r += full_r;
            if (r >= w.den) {
                r -= w.den;
                ++b;
            }
        } else {
            const int64_t moved = r + (last - a) * w.step;
            const int64_t q = floor_div(moved, w.den);
            b += q;
            r = moved - q * w.den;
        }
        block(a, last, b_first, r_first, b);
        if (last == w.hi) return;
        a = last + 1;
        r += w.step;
        const int64_t carry = (r >= w.den) - (r < 0);  // b moves at most one a step
        b += carry;
        r -= carry * w.den;
    }
}

int64_t magnitude(int64_t v) { return v < 0 ? -v : v; }

// Sets the mark of segment seg (skipped when off the screen) in rows first..last
// (either order, clipped to the screen).
void mark_rows(uint16_t* changed_segments, int64_t first, int64_t last, int64_t seg) {
    if (seg < 0 || seg >= kSegments) return;
    if (first > last) {
        const int64_t t = first;
        first = last;
        last = t;
    }
    if (first < 0) first = 0;
    if (last > kScreenHeight - 1) last = kScreenHeight - 1;
    // Four rows at a time: a long steep line marks hundreds of rows.
    const uint16_t bit = static_cast<uint16_t>(1u << seg);
    const uint64_t four = bit * uint64_t{0x0001000100010001};
    uint16_t* mark = changed_segments + first;
    int64_t rows = last - first + 1;
    for (; rows >= 4; rows -= 4, mark += 4) {
        uint64_t word;
        std::memcpy(&word, mark, sizeof word);
        word |= four;
        std::memcpy(mark, &word, sizeof word);
    }
    for (; rows > 0; --rows, ++mark) *mark |= bit;
}

// The marks of a flat line (a = x, b = y): a block of columns is one segment,
// and its pixels fill the rows from its first step's to its last's.
void mark_flat(uint16_t* changed_segments, const Walk& w) {
    walk_blocks(w, [=](int64_t x_first, int64_t, int64_t y_first, int64_t, int64_t y_last) {
        mark_rows(changed_segments, y_first, y_last, x_first / kSegmentWidth);
    });
}

// The marks of a steep line (a = y, b = x): one pixel in each row of a block
// of rows, their columns moving by less than a segment's width, so crossing
// at most one segment edge.
void mark_steep(uint16_t* changed_segments, const Walk& w) {
    static_assert(kSegmentWidth == 64, "the shifts divide by the segment width, rounding down");
    walk_blocks(w, [=](int64_t y_first, int64_t y_last, int64_t x_first, int64_t r_first, int64_t x_last) {
        const int64_t seg_first = x_first >> 6, seg_last = x_last >> 6;
        if (seg_first == seg_last) {
            mark_rows(changed_segments, y_first, y_last, seg_first);
            return;
        }
        // The first step k past the edge: x_first + floor((r_first + k * step) / den)
        // reaches the next segment. The products stay within 2^40.
        int64_t k;
        if (seg_last > seg_first) {
            const int64_t edge = seg_last * kSegmentWidth;
            k = (edge - x_first) * w.den - r_first;  // needs k * step >= this
            k = (k + w.step - 1) / w.step;
        } else {
            const int64_t edge = seg_first * kSegmentWidth;  // x drops below it
            k = (r_first + (x_first - edge) * w.den) / -w.step + 1;
        }
        mark_rows(changed_segments, y_first, y_first + k - 1, seg_first);
        mark_rows(changed_segments, y_first + k, y_last, seg_last);
    });
}

// Both entry points: the pixels, and with Mark the marks of their segments
// as well, found from the same walk a block at a time after the pixels.
template <bool Mark>
void draw(uint8_t (*pixels)[kScreenWidth], uint16_t* changed_segments, int32_t x0, int32_t y0, int32_t x1,
          int32_t y1, uint8_t index) {
    const int64_t dx = int64_t{x1} - x0;
    const int64_t dy = int64_t{y1} - y0;
    if (magnitude(dx) >= magnitude(dy)) {
        const Walk w = start_walk(x0, y0, x1, y1, kScreenWidth);
        walk_pixels(w, kScreenHeight, [=](int64_t x, int64_t y) { pixels[y][x] = index; });
        if constexpr (Mark) {
            if (w.lo <= w.hi) mark_flat(changed_segments, w);
        }
    } else {
        const Walk w = start_walk(y0, x0, y1, x1, kScreenHeight);
        walk_pixels(w, kScreenWidth, [=](int64_t y, int64_t x) { pixels[y][x] = index; });
        if constexpr (Mark) {
            if (w.lo <= w.hi) mark_steep(changed_segments, w);
        }
    }
}

}  // namespace

void raster_line(uint8_t (*pixels)[kScreenWidth], int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                 uint8_t index) {
    draw<false>(pixels, nullptr, x0, y0, x1, y1, index);
}

void raster_line(uint8_t (*pixels)[kScreenWidth], uint16_t* changed_segments, int32_t x0, int32_t y0,
                 int32_t x1, int32_t y1, uint8_t index) {
    draw<true>(pixels, changed_segments, x0, y0, x1, y1, index);
}

}  // namespace core
