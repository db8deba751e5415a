/*
 * Splits changed areas into rectangles of one pixel value, counts what they cost against images,
 * and draws them. Both planners hand plan_runs a way to read a row, and it leaves the fills sorted
 * by value. Counting and sending walk that list through for_each_group and both ask
 * points_cheaper, so the bytes counted are for the form that is sent. Planning and sending use
 * static work arrays, so calls must come one at a time.
 */
#include "x11/x_fills.h"

#include <algorithm>
#include <cstring>

namespace x11 {
namespace {

// Request sizes of the X protocol, in bytes.
constexpr size_t kPutImageHeader = 24;
constexpr size_t kChangeGcOneValue = 16;
constexpr size_t kPolyHeader = 12;  // PolyFillRectangle and PolyPoint alike
constexpr size_t kPointBytes = 4;

// Row y of the image, read a pixel at a time in its own width.
struct Row {
    const uint8_t* bytes;
    int size;
    // Size 2 reads 16 bits and any other size reads 32, in the machine's byte order; memcpy lets
    // the row start at any address.
    uint32_t operator[](int x) const {
        uint32_t wide = 0;
        uint16_t narrow = 0;
        if (size == 2) {
            std::memcpy(&narrow, bytes + 2 * x, 2);
            return narrow;
        }
        std::memcpy(&wide, bytes + 4 * static_cast<ptrdiff_t>(x), 4);
        return wide;
    }
};

// The fills of one pixel value: [begin, end) of the sorted list.
struct Group {
    int begin, end;
    size_t pixels;
};

// Calls each once per stretch of neighbours with equal values: 5, 5, 9 gives [0, 2) and [2, 3). An
// unsorted list would split a value into several groups, each paying for its own foreground and
// header.
template <typename Each>
void for_each_group(const Fill* fills, int count, Each each) {
    for (int begin = 0; begin < count;) {
        Group g{begin, begin, 0};
        while (g.end < count && fills[g.end].pixel == fills[begin].pixel) {
            g.pixels += size_t{fills[g.end].rect.width} * fills[g.end].rect.height;
            ++g.end;
        }
        each(g);
        begin = g.end;
    }
}

// Points win only below two pixels per rectangle on average: three rectangles covering 5 pixels
// cost 20 bytes as points and 24 as rectangles. A tie goes to rectangles.
bool points_cheaper(const Group& g) {
    return g.pixels * kPointBytes < static_cast<size_t>(g.end - g.begin) * kFillRectangleBytes;
}

}  // namespace

size_t put_request_bytes(const core::Rect* rects, int count, int bytes_per_pixel) {
    size_t bytes = 0;
    for (int i = 0; i < count; ++i) {
        // Rounds the row up to a multiple of 4: 3 pixels of 2 bytes are 6 bytes, counted as 8.
        const size_t row =
            (static_cast<size_t>(rects[i].width) * static_cast<size_t>(bytes_per_pixel) + 3) & ~size_t{3};
        bytes += kPutImageHeader + row * static_cast<size_t>(rects[i].height);
    }
    return bytes;
}

namespace {

// Runs of one value in each row of the rectangles, joined with the same run
// of the row above, in the coordinates row_of(y)[x] reads: how many, or -1.
template <typename RowOf>
int plan_runs(RowOf row_of, const core::Rect* rects, int count, Fill* fills) {
    // The fills that reach the row above, left to right, and those reaching this one.
    static int open[kMaxFills], reaching[kMaxFills];
    int made = 0;
    for (int i = 0; i < count; ++i) {
        const core::Rect& r = rects[i];
        // Each rectangle starts with nothing to join, so no fill spans two of them.
        int open_count = 0;
        for (int y = r.y; y < r.y + r.height; ++y) {
            // Both the open fills and this row's runs go left to right, so o never has to move
            // back within a row.
            int reaching_count = 0, o = 0;
            const auto row = row_of(y);
            for (int x = r.x; x < r.x + r.width;) {
                const uint32_t value = row[x];
                int end = x + 1;
                while (end < r.x + r.width && row[end] == value) ++end;
                while (o < open_count && fills[open[o]].rect.x < x) ++o;
                // Left edge, width and value must all match, or the taller rectangle would cover
                // pixels of another value or miss some.
                if (o < open_count && fills[open[o]].rect.x == x && fills[open[o]].rect.width == end - x &&
                    fills[open[o]].pixel == value) {
                    ++fills[open[o]].rect.height;
                    reaching[reaching_count++] = open[o];
                } else {
                    // Tested only when a new fill is needed, so exactly kMaxFills still succeed;
                    // on -1 the array holds a partial, unsorted plan.
                    if (made == kMaxFills) return -1;
                    fills[made] = Fill{value, XRectangle{static_cast<short>(x), static_cast<short>(y),
                                                         static_cast<unsigned short>(end - x), 1}};
                    reaching[reaching_count++] = made++;
                }
                x = end;
            }
            std::copy(reaching, reaching + reaching_count, open);
            open_count = reaching_count;
        }
    }
    // Fills never overlap, so their order within a value does not matter.
    std::sort(fills, fills + made, [](const Fill& a, const Fill& b) { return a.pixel < b.pixel; });
    return made;
}

// A screen row's pixels as the output's packed colors.
struct ScreenRow {
    const uint8_t* indexes;
    const uint32_t* packed;
    // The mask keeps the index within 0 to 15, so packed needs sixteen entries.
    uint32_t operator[](int x) const { return packed[indexes[x] & 15]; }
};

}  // namespace

int plan_fills(const core::OutputPixels& image, const core::Rect* rects, int count, Fill* fills) {
    const auto row_of = [&](int y) {
        return Row{image.pixels + static_cast<ptrdiff_t>(y) * image.pitch, image.format.bytes_per_pixel};
    };
    return plan_runs(row_of, rects, count, fills);
}

int plan_screen_fills(const core::Screen& screen, const uint32_t* packed, const core::Rect& area, int scale,
                      int origin_x, int origin_y, Fill* fills) {
    const auto row_of = [&](int y) { return ScreenRow{screen.pixels[y], packed}; };
    const int made = plan_runs(row_of, &area, 1, fills);
    // Runs are found in screen pixels and scaled afterwards: at scale 3 and origin (10, 20), a 4 x
    // 1 run at (2, 5) becomes 12 x 3 at (16, 35). A result of -1 skips the loop and is passed on.
    for (int i = 0; i < made; ++i) {
        XRectangle& r = fills[i].rect;
        r = XRectangle{static_cast<short>(origin_x + r.x * scale), static_cast<short>(origin_y + r.y * scale),
                       static_cast<unsigned short>(r.width * scale),
                       static_cast<unsigned short>(r.height * scale)};
    }
    return made;
}

size_t fill_request_bytes(const Fill* fills, int count) {
    size_t bytes = 0;
    for_each_group(fills, count, [&](const Group& g) {
        const size_t rectangles = static_cast<size_t>(g.end - g.begin) * kFillRectangleBytes;
        bytes += kChangeGcOneValue + kPolyHeader + (points_cheaper(g) ? g.pixels * kPointBytes : rectangles);
    });
    return bytes;
}

void send_fills(Display* display, Drawable to, GC gc, const Fill* fills, int count) {
    static XRectangle rectangles[kMaxFills];
    static XPoint points[kMaxFills];
    for_each_group(fills, count, [&](const Group& g) {
        XSetForeground(display, gc, fills[g.begin].pixel);
        if (!points_cheaper(g)) {
            for (int i = g.begin; i < g.end; ++i) rectangles[i - g.begin] = fills[i].rect;
            XFillRectangles(display, to, gc, rectangles, g.end - g.begin);
            return;
        }
        int n = 0;
        for (int i = g.begin; i < g.end; ++i) {
            const XRectangle& r = fills[i].rect;
            for (int y = r.y; y < r.y + r.height; ++y) {
                for (int x = r.x; x < r.x + r.width; ++x) {
                    // Points are chosen only below two pixels per rectangle, so a group has fewer
                    // than 2 * kMaxFills of them and fills this buffer early at most once.
                    if (n == kMaxFills) {
                        XDrawPoints(display, to, gc, points, n, CoordModeOrigin);
                        n = 0;
                    }
                    points[n++] = XPoint{static_cast<short>(x), static_cast<short>(y)};
                }
            }
        }
        if (n > 0) XDrawPoints(display, to, gc, points, n, CoordModeOrigin);
    });
}

}  // namespace x11
