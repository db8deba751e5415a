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

inline constexpr int kSegmentWidth = 64;
inline constexpr int kSegments = core::kScreenWidth / kSegmentWidth;

// What an output shows, kept small: a hash of the color indexes of each
// 64-pixel segment of each row, and the colors they were shown in.
struct Shown {
    uint64_t segment_hash[core::kScreenHeight][kSegments];
    uint32_t colors[16];
    bool valid;  // false: the output shows nothing known, so all of it is written
};

// Screen pixels, bounds included; empty when right < left.
struct Box {
    int left, top, right, bottom;
};

// Makes dst (the picture's top-left output pixel; dst_pitch in pixels) show
// the screen through its palette, each screen pixel a scale x scale block,
// writing only the segments that changed since shown was last brought up to
// date (all of them when it is not valid or the palette changed). Returns the
// box of screen pixels whose blocks were written.
Box screen_to_rgb888_scaled(const core::Screen& s, Shown& shown, uint32_t* dst, int dst_pitch,
                            int scale);

}  // namespace sdl_backend
