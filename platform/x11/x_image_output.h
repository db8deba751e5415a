// A window's pixels kept in an XImage and put to the window in rectangles:
// for X visuals a toolkit cannot write (30 bits in 32), or any window the
// program is handed. Plain Xlib and the core; the window may be anyone's.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstddef>

#include "core/output.h"

namespace x11 {

// The Xlib call that failed and why, for the caller to report. Both static
// strings; call is null while nothing has failed.
struct XFailure {
    const char* call;
    const char* reason;
};

// False, with the reason in `reason`, for a visual that cannot show the
// sixteen colors: not TrueColor or DirectColor, or fewer than 15 bits.
bool visual_usable(const Visual* visual, int depth, char* reason, size_t size);

// The image of one window. Zero-initialised: holds nothing.
struct XImageOutput {
    Display* display;
    Window window;
    Visual* visual;
    int depth;
    GC gc;
    XImage* image;
    XFailure failure;  // of the last call that returned false
};

// Makes an output for `window` (of `visual` and `depth`) at width x height.
// False with output.failure set, and nothing held, when it cannot be made.
bool x_image_output_open(XImageOutput& output, Display* display, Window window, Visual* visual, int depth,
                         int width, int height);
// A new image of width x height, unless it already is that size; its pixels
// start black. False with output.failure set; the output then has no image
// until a resize succeeds.
bool x_image_output_resize(XImageOutput& output, int width, int height);
// The image's pixels in its own format, for the presenter. False while there is no image.
bool x_image_output_pixels(const XImageOutput& output, core::OutputPixels& out);
// Puts these rectangles of the image to the window and flushes. X reports
// errors of the request later, through the display's error handler.
void x_image_output_put(const XImageOutput& output, const core::Rect* rects, int count);
// Frees the image and the graphics context; the window and display stay.
void x_image_output_close(XImageOutput& output);

}  // namespace x11
