// Placing and scaling the picture in a window of any size, without SDL: whole
// multiples of 640 x 480 with black borders when one fits, 4:3 in any case.
#pragma once

#include <cstdint>

#include "screen.h"

namespace sdl_backend {

struct Placement {
    int x, y, width, height;  // the picture's rectangle in the output
    int scale;                // whole-number scale, 0 when the output is smaller than 1x
};

Placement place_picture(int output_width, int output_height);

// Converts the screen through its palette into dst (the picture's top-left
// pixel; dst_pitch in pixels), each screen pixel a scale x scale block.
void screen_to_rgb888_scaled(const core::Screen& s, uint32_t* dst, int dst_pitch, int scale);

}  // namespace sdl_backend
