// A window's pixels kept in an XImage and put to the window in rectangles:
// for any window the program is handed or makes. Plain Xlib and the core; the
// window may be anyone's. On a local server that offers MIT-SHM the image is
// shared with the server, so a put copies nothing through the connection and
// waits for nothing. A window too large for an image of its size within
// kKeptImageBytes is drawn band by band through a small image instead, so
// memory does not follow the window's size.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstddef>

#include "core/output.h"
#include "core/screen.h"

namespace x11 {

// The largest image of a whole window kept; a larger window is drawn in bands.
inline constexpr size_t kKeptImageBytes = size_t{2} << 20;
// The image a band is drawn in, at most.
inline constexpr size_t kBandBytes = size_t{512} << 10;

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
    XImage* image;        // of the whole window, or a band
    XFailure failure;     // of the last call that returned false
    int width, height;    // the window's
    bool banded;          // the image is a band, not the window
    bool shm_usable;      // MIT-SHM offered by a local server that has not refused a segment
    XShmSegmentInfo shm;  // the image's segment while shm.shmaddr is set
};

// Makes an output for `window` (of `visual` and `depth`) at width x height.
// False with output.failure set, and nothing held, when it cannot be made.
bool x_image_output_open(XImageOutput& output, Display* display, Window window, Visual* visual, int depth,
                         int width, int height);
// A new image for width x height, unless it already is that size; its pixels
// start black. False with output.failure set; the output then has no image
// until a resize succeeds.
bool x_image_output_resize(XImageOutput& output, int width, int height);
// The image's pixels in its own format, for the presenter. False while there
// is no image, and for a window drawn in bands.
bool x_image_output_pixels(const XImageOutput& output, core::OutputPixels& out);
// Puts these rectangles of the image to the window and flushes. X reports
// errors of the request later, through the display's error handler.
void x_image_output_put(const XImageOutput& output, const core::Rect* rects, int count);
// Shows the screen on the window through `presenter`: written into the kept
// image and put where it changed, or band by band. Returns how many
// rectangles of the window were sent (0 when nothing changed or there is no
// image); flushes.
int x_image_output_present(XImageOutput& output, core::Screen& screen, core::Presenter& presenter);
// Frees the image and the graphics context; the window and display stay.
void x_image_output_close(XImageOutput& output);

}  // namespace x11
