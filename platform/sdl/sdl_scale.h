// Placing and scaling the picture in a window of any size, without SDL: whole
// multiples of 640 x 480 with black borders when one fits, 4:3 in any case.
#pragma once

#include <cstdint>

#include "core/screen.h"

namespace sdl_backend {

struct Placement {
    int x, y, width, height;  // the picture's rectangle in the output
    int scale;                // whole-number scale, 0 when the output is smaller than 1x
};

Placement place_picture(int output_width, int output_height);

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
Box screen_to_rgb888_scaled(core::Screen& s, Shown& shown, uint32_t* dst, int dst_pitch, int scale);

}  // namespace sdl_backend
