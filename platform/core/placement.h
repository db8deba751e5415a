// Where the picture goes in an output of any size (a window, a canvas): the
// largest 4:3 rectangle that fits, centred with black borders. At a whole
// multiple of 640 x 480 it is exactly that.
#pragma once

namespace core {

// The largest picture side in output pixels the scaler handles; a larger
// output shows the picture at this size, centred.
inline constexpr int kMaxPictureSide = 8192;

struct Placement {
    int x, y, width, height;  // the picture's rectangle in the output
    int scale;                // whole multiple of 640 x 480 when exactly that size, else 0
};

Placement place_picture(int output_width, int output_height);
// The largest whole multiple of 640 x 480 that fits, centred: sharp pixels
// when the output's own scaling (a page's canvas) enlarges the picture. Below
// 1x, as place_picture.
Placement place_whole_multiple(int output_width, int output_height);

}  // namespace core
