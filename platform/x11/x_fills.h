// Changed pixels sent as rectangles (or points) of one pixel value each
// instead of images: on a connection without shared memory the picture's
// changes are mostly thin lines of a few colors, which an image sends with a
// request header for every few pixels. The server fills rectangles exactly,
// so the window gets the same pixels either way; the cheaper is sent.
#pragma once

#include <X11/Xlib.h>

#include <cstddef>
#include <cstdint>

#include "core/output.h"
#include "core/screen.h"

namespace x11 {

// One rectangle of pixels of one value.
struct Fill {
    uint32_t pixel;
    XRectangle rect;
};

// The most rectangles a present is split into; beyond that images are sent.
inline constexpr int kMaxFills = 8192;
// What one rectangle adds to a PolyFillRectangle request, in bytes.
inline constexpr size_t kFillRectangleBytes = 8;

// Bytes of the PutImage requests that send these rectangles of an image of
// `bytes_per_pixel` (rows padded to 4 bytes).
size_t put_request_bytes(const core::Rect* rects, int count, int bytes_per_pixel);
// The pixels of these rectangles of `image` as fills: each row's runs of one
// value, joined with the same run of the row above, grouped by value. Returns
// how many went into `fills` (room for kMaxFills), or -1 when more are needed.
int plan_fills(const core::OutputPixels& image, const core::Rect* rects, int count, Fill* fills);
// The same for a picture at a whole multiple of the screen, read from the
// screen itself rather than an image: the screen pixels of `area` as fills of
// their colors in `packed` (the presenter's), each a block of scale x scale
// output pixels, screen pixel (0, 0) at output (origin_x, origin_y). What the
// presenter would write there, without writing it.
int plan_screen_fills(const core::Screen& screen, const uint32_t* packed, const core::Rect& area, int scale,
                      int origin_x, int origin_y, Fill* fills);
// Bytes of the requests that send these fills: a foreground for each value,
// then its rectangles (8 bytes each) or its points (4 bytes each), whichever
// is fewer.
size_t fill_request_bytes(const Fill* fills, int count);
// Sends them so, on `gc`, whose foreground it leaves changed.
void send_fills(Display* display, Drawable to, GC gc, const Fill* fills, int count);

}  // namespace x11
