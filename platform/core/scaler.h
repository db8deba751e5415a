// Scaling the screen into an RGB output (a window surface, a canvas) by a whole
// number, writing only what changed since the output was last written.
#pragma once

#include <cstdint>

#include "core/screen.h"

namespace core {

// What an output shows, beyond what the screen's change marks tell: the
// colors it was last written in, and whether it shows a known picture at all.
struct Shown {
    uint32_t colors[16];
    bool valid;  // false: the output shows nothing known, so all of it is written
};

// Screen pixels, bounds included; empty when right < left.
struct Box {
    int left, top, right, bottom;
};

// Makes dst (the picture's top-left output pixel; dst_pitch in pixels) show
// the screen through its palette, each screen pixel a scale x scale block.
// Writes only the segments marked in s.changed_segments (all of them when
// shown is not valid or the palette changed) and clears the marks. Returns the
// box of screen pixels whose blocks were written.
Box screen_to_rgb888_scaled(Screen& s, Shown& shown, uint32_t* dst, int dst_pitch, int scale);
// The same for an output that holds red, green, blue and alpha in that byte
// order (an HTML canvas's image data), every pixel opaque.
Box screen_to_rgba_scaled(Screen& s, Shown& shown, uint32_t* dst, int dst_pitch, int scale);

// A palette entry as screen_to_rgba_scaled writes it: 0xRRGGBB reordered so
// that red is the lowest byte, alpha 255 the highest.
uint32_t palette_to_rgba(int32_t entry);

}  // namespace core
