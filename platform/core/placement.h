// Where the picture goes in an output of any size (a window, a canvas): the
// largest whole multiple of 640 x 480 that fits, centred with black borders;
// below 1x, the largest 4:3 rectangle that fits.
#pragma once

namespace core {

struct Placement {
    int x, y, width, height;  // the picture's rectangle in the output
    int scale;                // whole-number scale, 0 when the output is smaller than 1x
};

Placement place_picture(int output_width, int output_height);
// The largest 4:3 rectangle that fits, centred, at any scale (scale 0): a
// picture that fills a fullscreen output.
Placement fit_picture(int output_width, int output_height);

}  // namespace core
