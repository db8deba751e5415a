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

// A program's window: the smallest it can be made (the picture can still be
// made out), and the room a frame takes around its client area.
inline constexpr int kMinimumWindowWidth = 160, kMinimumWindowHeight = 120;
struct Frame {
    int left = 0, right = 0, top = 0, bottom = 0;
};
struct Rectangle {
    int x, y, width, height;
};

// The window's first client area in a work area: the largest whole multiple
// of 640 x 480 that fits it with the frame around it; on a desktop smaller
// than the picture, the largest 4:3 size that fits (never below the minimum).
// The frame's outer corner goes where window and frame are in the middle of
// the work area.
Rectangle place_window(const Rectangle& work_area, const Frame& frame);

}  // namespace core
