// The picture fills the largest 4:3 rectangle of the output. At whole
// multiples each screen pixel is a block of output pixels. Between them the
// picture is scaled up by whole pixels and the fraction left over is blended
// where two screen pixels meet: an output pixel covering parts of both takes
// their colors in proportion, so edges stay sharp and no row or column is
// wider than its neighbours by more than that one blended pixel. Below 1x the
// picture is filtered down bilinearly, so that a line one pixel wide still
// reaches the output.
//
// A present compares the marked segments with the indexes last shown, so only
// pixels that really changed are converted, and sends them as rectangles that
// follow the changes: a row's changed pixels make spans, and a span joins the
// rectangle above it while that costs less than a rectangle of its own.
#include "core/output.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace core {
namespace {

// Weight of one whole screen pixel in an output pixel; a blended one takes a share of it.
constexpr int kUnitWeight = 256;
// Unchanged pixels a span may bridge rather than end and start another.
constexpr int kSpanGap = 8;
// What a rectangle costs beyond its pixels (the request that carries it), in pixels.
constexpr int kRectCost = 4;
// Rectangles one present may collect before it gives up and sends the box.
constexpr int kWorkRects = kMaxRects;

bool mask_ok(uint32_t mask, int bytes) {
    if (mask == 0) return false;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    if (bits > 16 || shift + bits > bytes * 8) return false;
    return (mask >> shift) == (1u << bits) - 1;
}

uint32_t pack_component(uint32_t value8, uint32_t mask) {
    const int shift = std::countr_zero(mask);
    const uint32_t top = mask >> shift;
    return ((value8 * top + 127) / 255) << shift;
}

// Mapping of one axis: `out` picture pixels showing `in` screen pixels.
void build_axis(int in, int out, int16_t* source, uint16_t* weight, int16_t* first, int16_t* last) {
    for (int i = 0; i < in; ++i) {
        first[i] = INT16_MAX;
        last[i] = -1;
    }
    for (int o = 0; o < out; ++o) {
        int a = 0, w = kUnitWeight;
        if (out >= in) {
            // The share of output pixel o that screen pixel a covers, in units
            // of 1 / (in * out) of a screen pixel.
            a = o * in / out;
            const int covered = std::min((a + 1) * out, (o + 1) * in) - o * in;
            w = (covered * kUnitWeight + in / 2) / in;
        } else {
            // The sample point of output pixel o, in 1/256 of a screen pixel.
            const int64_t u = ((2 * int64_t{o} + 1) * in * kUnitWeight / out - kUnitWeight) / 2;
            const int64_t clamped = std::clamp<int64_t>(u, 0, int64_t{in - 1} * kUnitWeight);
            a = static_cast<int>(clamped / kUnitWeight);
            w = kUnitWeight - static_cast<int>(clamped % kUnitWeight);
        }
        if (a >= in - 1) {
            a = in - 1;
            w = kUnitWeight;
        }
        source[o] = static_cast<int16_t>(a);
        weight[o] = static_cast<uint16_t>(w);
        if (w > 0) {
            first[a] = static_cast<int16_t>(std::min<int>(first[a], o));
            last[a] = static_cast<int16_t>(std::max<int>(last[a], o));
        }
        if (w < kUnitWeight) {
            first[a + 1] = static_cast<int16_t>(std::min<int>(first[a + 1], o));
            last[a + 1] = static_cast<int16_t>(std::max<int>(last[a + 1], o));
        }
    }
    // A screen pixel no output pixel samples (far below 1x) is given the
    // output pixels of its neighbour, so that its changes still reach them.
    for (int i = 1; i < in; ++i) {
        if (last[i] < 0) {
            first[i] = last[i - 1];
            last[i] = last[i - 1];
        }
    }
    for (int i = in - 2; i >= 0; --i) {
        if (last[i] < 0) {
            first[i] = first[i + 1];
            last[i] = first[i + 1];
        }
    }
}

void prepare(Presenter& p, const OutputPixels& out) {
    p.pixels = out.pixels;
    p.pitch = out.pitch;
    p.width = out.width;
    p.height = out.height;
    p.format = out.format;
    p.place = place_picture(out.width, out.height);
    build_axis(kScreenWidth, p.place.width, p.x_source, p.x_weight, p.x_first, p.x_last);
    build_axis(kScreenHeight, p.place.height, p.y_source, p.y_weight, p.y_first, p.y_last);
}

bool same_output(const Presenter& p, const OutputPixels& out) {
    return p.pixels == out.pixels && p.pitch == out.pitch && p.width == out.width && p.height == out.height &&
           std::memcmp(&p.format, &out.format, sizeof out.format) == 0;
}

uint32_t blend(uint32_t a, uint32_t b, int wa) {
    uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t ca = (a >> shift) & 255, cb = (b >> shift) & 255;
        const uint32_t c = (ca * static_cast<uint32_t>(wa) + cb * static_cast<uint32_t>(kUnitWeight - wa) +
                            kUnitWeight / 2) /
                           kUnitWeight;
        result |= c << shift;
    }
    return result;
}

// Writes the picture pixels [x0, x1] x [y0, y1] (picture coordinates);
// row_of(y) is where picture row y's pixel x0 goes.
template <typename Pixel, typename RowOf>
void render(const Screen& s, const Presenter& p, RowOf row_of, int x0, int y0, int x1, int y1) {
    const size_t bytes = sizeof(Pixel) * static_cast<size_t>(x1 - x0 + 1);
    for (int y = y0; y <= y1; ++y) {
        Pixel* row = row_of(y);
        const int sy = p.y_source[y];
        const int wy = p.y_weight[y];
        // A row showing the same screen row as the one above is a copy of it.
        if (y > y0 && wy == kUnitWeight && p.y_weight[y - 1] == kUnitWeight && p.y_source[y - 1] == sy) {
            std::memcpy(row, row_of(y - 1), bytes);
            continue;
        }
        const uint8_t* top = s.pixels[sy];
        const uint8_t* bottom = s.pixels[std::min(sy + 1, kScreenHeight - 1)];
        for (int x = x0; x <= x1; ++x) {
            const int sx = p.x_source[x];
            const int wx = p.x_weight[x];
            if (wx == kUnitWeight && wy == kUnitWeight) {
                row[x - x0] = static_cast<Pixel>(p.packed[top[sx] & 15]);
                continue;
            }
            const int nx = std::min(sx + 1, kScreenWidth - 1);
            const uint32_t upper = blend(p.rgb[top[sx] & 15], p.rgb[top[nx] & 15], wx);
            const uint32_t lower =
                wy == kUnitWeight ? upper : blend(p.rgb[bottom[sx] & 15], p.rgb[bottom[nx] & 15], wx);
            row[x - x0] = static_cast<Pixel>(pack_rgb888(p.format, blend(upper, lower, wy)));
        }
    }
}

// Picture pixels [x0, x1] x [y0, y1] into pixels whose (0, 0) is output pixel
// (origin_x, origin_y).
template <typename Pixel>
void render_at(const Screen& s, const Presenter& p, const OutputPixels& into, int origin_x, int origin_y,
               int x0, int y0, int x1, int y1) {
    const auto row_of = [&](int y) {
        return reinterpret_cast<Pixel*>(into.pixels +
                                        static_cast<ptrdiff_t>(p.place.y + y - origin_y) * into.pitch) +
               (p.place.x + x0 - origin_x);
    };
    render<Pixel>(s, p, row_of, x0, y0, x1, y1);
}

void render_any(const Screen& s, const Presenter& p, const OutputPixels& into, int origin_x, int origin_y,
                int x0, int y0, int x1, int y1) {
    if (p.format.bytes_per_pixel == 2) {
        render_at<uint16_t>(s, p, into, origin_x, origin_y, x0, y0, x1, y1);
    } else {
        render_at<uint32_t>(s, p, into, origin_x, origin_y, x0, y0, x1, y1);
    }
}

// Pixels [x, x + width) x [y, y + height) of `into` set to value.
void fill(const OutputPixels& into, int x, int y, int width, int height, uint32_t value) {
    for (int row = y; row < y + height; ++row) {
        uint8_t* line = into.pixels + static_cast<ptrdiff_t>(row) * into.pitch;
        if (into.format.bytes_per_pixel == 2) {
            std::fill_n(reinterpret_cast<uint16_t*>(line) + x, width, static_cast<uint16_t>(value));
        } else {
            std::fill_n(reinterpret_cast<uint32_t*>(line) + x, width, value);
        }
    }
}

// Screen-pixel rectangles, bounds included.
struct Box {
    int left, top, right, bottom;
    int area() const { return (right - left + 1) * (bottom - top + 1); }
};

struct Collector {
    Box boxes[kWorkRects];
    int count = 0;
    bool overflow = false;
    Box bounds{kScreenWidth, kScreenHeight, -1, -1};

    // A span of row y: joins a rectangle that reaches row y - 1 or y when the
    // two cost less together than apart.
    void add(int y, int left, int right) {
        const Box span{left, y, right, y};
        bounds = {std::min(bounds.left, left), std::min(bounds.top, y), std::max(bounds.right, right), y};
        for (int i = count - 1; i >= 0; --i) {
            Box& b = boxes[i];
            if (b.bottom < y - 1) continue;
            const Box joined{std::min(b.left, left), b.top, std::max(b.right, right), y};
            if (joined.area() <= b.area() + span.area() + kRectCost) {
                b = joined;
                return;
            }
        }
        if (count == kWorkRects) {
            overflow = true;
            return;
        }
        boxes[count++] = span;
    }
};

// Compares the marked segments with what was shown, records the changed
// pixels as spans, and takes them as shown.
void collect(Screen& s, Presenter& p, Collector& c) {
    for (int y = 0; y < kScreenHeight; ++y) {
        unsigned marks = s.changed_segments[y];
        if (marks == 0) continue;
        s.changed_segments[y] = 0;
        const uint8_t* now = s.pixels[y];
        uint8_t* shown = p.shown[y];
        int start = -1, end = -1;  // the open span
        while (marks != 0) {
            const int segment = std::countr_zero(marks);
            marks &= marks - 1;
            const int left = segment * kSegmentWidth;
            if (std::memcmp(now + left, shown + left, kSegmentWidth) == 0) continue;
            for (int x = left; x < left + kSegmentWidth; ++x) {
                if (now[x] == shown[x]) continue;
                shown[x] = now[x];
                if (start >= 0 && x - end > kSpanGap) {
                    c.add(y, start, end);
                    start = -1;
                }
                if (start < 0) start = x;
                end = x;
            }
        }
        if (start >= 0) c.add(y, start, end);
    }
}

}  // namespace

bool format_supported(const PixelFormat& f) {
    if (f.bytes_per_pixel != 2 && f.bytes_per_pixel != 4) return false;
    if (!mask_ok(f.red_mask, f.bytes_per_pixel) || !mask_ok(f.green_mask, f.bytes_per_pixel) ||
        !mask_ok(f.blue_mask, f.bytes_per_pixel)) {
        return false;
    }
    return (f.red_mask & f.green_mask) == 0 && (f.red_mask & f.blue_mask) == 0 &&
           (f.green_mask & f.blue_mask) == 0;
}

uint32_t pack_rgb888(const PixelFormat& f, uint32_t rgb) {
    return pack_component((rgb >> 16) & 255, f.red_mask) | pack_component((rgb >> 8) & 255, f.green_mask) |
           pack_component(rgb & 255, f.blue_mask) | f.alpha_mask;
}

void presenter_reset(Presenter& p) {
    p.valid = false;
    p.redraw = true;
}

bool present_due(const Screen& s, const Presenter& p) { return p.redraw || s.revision != p.shown_revision; }

void present_missed(const Screen& s, Presenter& p, bool unshown) {
    p.redraw = false;
    p.shown_revision = s.revision;
    if (unshown) p.valid = false;
}

namespace {

// What present_screen and present_changes share: finds the rectangles of the
// output to write, and writes them into out when `write`.
int present(Screen& s, Presenter& p, const OutputPixels& out, Rect* rects, bool write) {
    p.redraw = false;
    p.shown_revision = s.revision;
    bool whole = !p.valid || !same_output(p, out);
    for (int i = 0; i < 16; ++i) {
        const uint32_t rgb = palette_to_rgb888(s.palette[i]);
        whole = whole || rgb != p.rgb[i];
        p.rgb[i] = rgb;
    }
    if (whole) {
        if (!format_supported(out.format)) return 0;
        prepare(p, out);
        for (int i = 0; i < 16; ++i) p.packed[i] = pack_rgb888(out.format, p.rgb[i]);
        p.valid = true;
        std::memcpy(p.shown, s.pixels, sizeof p.shown);
        screen_forget_changes(s);
        rects[0] = Rect{0, 0, out.width, out.height};
        if (write) {
            fill(out, 0, 0, out.width, out.height, pack_rgb888(out.format, 0));
            if (p.place.width > 0 && p.place.height > 0) {
                render_any(s, p, out, 0, 0, 0, 0, p.place.width - 1, p.place.height - 1);
            }
        }
        return 1;
    }
    static Collector c;
    c.count = 0;
    c.overflow = false;
    c.bounds = Box{kScreenWidth, kScreenHeight, -1, -1};
    collect(s, p, c);
    if (c.count == 0 || p.place.width == 0 || p.place.height == 0) return 0;
    if (c.overflow || c.count > kMaxRects) {
        c.boxes[0] = c.bounds;
        c.count = 1;
    }
    for (int i = 0; i < c.count; ++i) {
        const Box& b = c.boxes[i];
        const int x0 = p.x_first[b.left], x1 = p.x_last[b.right];
        const int y0 = p.y_first[b.top], y1 = p.y_last[b.bottom];
        if (write) render_any(s, p, out, 0, 0, x0, y0, x1, y1);
        rects[i] = Rect{p.place.x + x0, p.place.y + y0, x1 - x0 + 1, y1 - y0 + 1};
    }
    return c.count;
}

}  // namespace

int present_screen(Screen& s, Presenter& p, const OutputPixels& out, Rect* rects) {
    return present(s, p, out, rects, true);
}

int present_changes(Screen& s, Presenter& p, const OutputPixels& out, Rect* rects) {
    return present(s, p, out, rects, false);
}

void present_render(const Screen& s, const Presenter& p, const Rect& r, const OutputPixels& into) {
    const uint32_t black = pack_rgb888(p.format, 0);
    // The part of r the picture covers, in output coordinates; the rest is border.
    const int left = std::max(r.x, p.place.x), right = std::min(r.x + r.width, p.place.x + p.place.width);
    const int top = std::max(r.y, p.place.y), bottom = std::min(r.y + r.height, p.place.y + p.place.height);
    if (left >= right || top >= bottom) {
        fill(into, 0, 0, r.width, r.height, black);
        return;
    }
    fill(into, 0, 0, r.width, top - r.y, black);
    fill(into, 0, bottom - r.y, r.width, r.y + r.height - bottom, black);
    fill(into, 0, top - r.y, left - r.x, bottom - top, black);
    fill(into, right - r.x, top - r.y, r.x + r.width - right, bottom - top, black);
    render_any(s, p, into, r.x, r.y, left - p.place.x, top - p.place.y, right - 1 - p.place.x,
               bottom - 1 - p.place.y);
}

}  // namespace core
