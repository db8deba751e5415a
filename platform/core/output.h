// Showing the indexed screen in an output of any size and pixel format: where
// the picture goes, how it is scaled, and which output pixels a present must
// write and send. Pure code: a backend hands in the output's pixels and gets
// back the rectangles it wrote.
#pragma once

#include <cstdint>

#include "core/placement.h"
#include "core/screen.h"

namespace core {

// A packed pixel format of 2 or 4 bytes a pixel, in the machine's byte order.
// Bits outside the three color masks are set in alpha_mask (opaque) and left
// 0 otherwise.
struct PixelFormat {
    int bytes_per_pixel;
    uint32_t red_mask, green_mask, blue_mask, alpha_mask;
};

inline constexpr PixelFormat kRgb888{4, 0xFF0000, 0x00FF00, 0x0000FF, 0};
inline constexpr PixelFormat kRgb565{2, 0xF800, 0x07E0, 0x001F, 0};
inline constexpr PixelFormat kRgb555{2, 0x7C00, 0x03E0, 0x001F, 0};
inline constexpr PixelFormat kRgb101010{4, 0x3FF00000, 0x000FFC00, 0x000003FF, 0};
// Bytes red, green, blue, opaque on a little-endian machine: a canvas's ImageData.
inline constexpr PixelFormat kRgba8888{4, 0x0000FF, 0x00FF00, 0xFF0000, 0xFF000000};

// True for the formats pack_rgb888 can write: 2 or 4 bytes, each color mask
// one run of 1 to 16 bits.
bool format_supported(const PixelFormat& f);
// 0xRRGGBB in format f, each component rounded to the nearest level.
uint32_t pack_rgb888(const PixelFormat& f, uint32_t rgb);

struct Rect {
    int x, y, width, height;
};

// Up to this many rectangles a present; more are sent as their bounding box.
inline constexpr int kMaxRects = 1024;

// An output's pixels: pitch in bytes.
struct OutputPixels {
    uint8_t* pixels;
    int pitch;
    int width, height;
    PixelFormat format;
};

// What an output shows and how the picture maps onto it. Large (the screen's
// indexes as last shown, the scaling tables): keep one per output, statically.
struct Presenter {
    // The output the state belongs to; another one is written whole.
    uint8_t* pixels;
    int pitch, width, height;
    PixelFormat format;
    bool valid;  // false: the output shows nothing known
    // A present is due whatever the screen's changes (presenter_reset).
    bool redraw;
    uint32_t shown_revision;  // the screen's revision at the last present

    Placement place;
    uint32_t rgb[16];     // the palette as shown
    uint32_t packed[16];  // the same in the output's format
    uint8_t shown[kScreenHeight][kScreenWidth];

    // Per output column (row) of the picture: the first screen column (row)
    // it covers and the weight of that one out of 256; the rest of the
    // weight goes to the next. A weight of 256 is a pixel of one screen pixel.
    int16_t x_source[kMaxPictureSide], y_source[kMaxPictureSide];
    uint16_t x_weight[kMaxPictureSide], y_weight[kMaxPictureSide];
    // Per screen column (row): the first and last picture column (row) it reaches.
    int16_t x_first[kScreenWidth], x_last[kScreenWidth];
    int16_t y_first[kScreenHeight], y_last[kScreenHeight];
};

// Forgets what the output shows: a present is due, and it writes all of it.
void presenter_reset(Presenter& p);

// Whether a present through p has something to show: the screen changed
// since p last presented it, or p was reset since.
bool present_due(const Screen& s, const Presenter& p);

// A present through p that the output could not take (no pixels to write) or
// could not show (`unshown`: the pixels written may not be on the output):
// what changed so far is no longer due, as after a present, and the screen's
// change marks keep it for the next one; an unshown present makes the next
// one write all of the output.
void present_missed(const Screen& s, Presenter& p, bool unshown);

// Makes the output show the screen. Writes only output pixels whose screen
// pixels changed since the last present to this output (all of it, borders
// black, when the output, its size or format, or the palette changed), clears
// the screen's change marks, counts its changes as shown, and puts the rectangles of output pixels written
// into rects (room for kMaxRects). Returns how many: 0 when nothing changed.
int present_screen(Screen& s, Presenter& p, const OutputPixels& out, Rect* rects);

// For an output that keeps no pixels of its own and is sent in pieces: as
// present_screen, for an output of out's size and format (out.pixels is not
// written and may be null), but the rectangles are only found, not written.
// Write each with present_render before the screen changes again.
int present_changes(Screen& s, Presenter& p, const OutputPixels& out, Rect* rects);
// Writes the output pixels of `r`, a rectangle of the output the last
// present_changes was given, into `into` (at least r's size): into's first
// pixel is r's top-left one. The same pixels present_screen writes there.
void present_render(const Screen& s, const Presenter& p, const Rect& r, const OutputPixels& into);

}  // namespace core
