// An XImage of the window's size in the visual's own pixel format, written by
// the presenter in the machine's byte order and put to the window with
// XPutImage (Xlib swaps the bytes for a server that wants the other order).
#include "x11/x_image_output.h"

#include <X11/Xutil.h>

#include <bit>
#include <cstdio>
#include <cstdlib>

namespace x11 {
namespace {

void free_image(XImageOutput& output) {
    if (output.image != nullptr) XDestroyImage(output.image);  // frees its pixels too
    output.image = nullptr;
}

bool failed(XImageOutput& output, const char* call, const char* reason) {
    output.failure = XFailure{call, reason};
    return false;
}

core::PixelFormat format_of(const XImageOutput& output) {
    return core::PixelFormat{output.image->bits_per_pixel / 8, static_cast<uint32_t>(output.visual->red_mask),
                             static_cast<uint32_t>(output.visual->green_mask),
                             static_cast<uint32_t>(output.visual->blue_mask), 0};
}

}  // namespace

bool visual_usable(const Visual* visual, int depth, char* reason, size_t size) {
    // A DirectColor window is drawn as if its colormap mapped each level to
    // itself: nothing here sets that colormap, so on a window whose colormap
    // maps otherwise the colors come out changed. Fewer than 15 bits cannot
    // show the sixteen colors as they are.
    if (visual != nullptr && (visual->c_class == TrueColor || visual->c_class == DirectColor) &&
        depth >= 15) {
        return true;
    }
    std::snprintf(reason, size,
                  "the X screen has %d bits a pixel%s: 16 colors need a TrueColor visual of 15 bits or more",
                  depth, visual != nullptr && visual->c_class == PseudoColor ? " (a palette)" : "");
    return false;
}

bool x_image_output_open(XImageOutput& output, Display* display, Window window, Visual* visual, int depth,
                         int width, int height) {
    x_image_output_close(output);
    output.display = display;
    output.window = window;
    output.visual = visual;
    output.depth = depth;
    output.gc = XCreateGC(display, window, 0, nullptr);
    if (output.gc == nullptr) {
        const XFailure failure{"XCreateGC", "Xlib gave no graphics context"};
        x_image_output_close(output);
        output.failure = failure;
        return false;
    }
    if (!x_image_output_resize(output, width, height)) {
        const XFailure failure = output.failure;
        x_image_output_close(output);
        output.failure = failure;
        return false;
    }
    return true;
}

bool x_image_output_resize(XImageOutput& output, int width, int height) {
    if (output.image != nullptr && output.image->width == width && output.image->height == height)
        return true;
    free_image(output);
    if (output.gc == nullptr) return failed(output, "XCreateImage", "the output is closed");
    if (width <= 0 || height <= 0) return failed(output, "XCreateImage", "the window has no pixels");
    output.image =
        XCreateImage(output.display, output.visual, static_cast<unsigned>(output.depth), ZPixmap, 0, nullptr,
                     static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (output.image == nullptr) return failed(output, "XCreateImage", "Xlib gave no image");
    output.image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    if (!core::format_supported(format_of(output))) {
        free_image(output);
        return failed(output, "XCreateImage", "the visual's pixel format cannot be written");
    }
    output.image->data = static_cast<char*>(
        std::calloc(static_cast<size_t>(output.image->bytes_per_line), static_cast<size_t>(height)));
    if (output.image->data == nullptr) {
        free_image(output);
        return failed(output, "calloc", "no memory for the image");
    }
    return true;
}

bool x_image_output_pixels(const XImageOutput& output, core::OutputPixels& out) {
    if (output.image == nullptr) return false;
    out = core::OutputPixels{reinterpret_cast<uint8_t*>(output.image->data), output.image->bytes_per_line,
                             output.image->width, output.image->height, format_of(output)};
    return true;
}

void x_image_output_put(const XImageOutput& output, const core::Rect* rects, int count) {
    if (output.image == nullptr) return;
    for (int i = 0; i < count; ++i) {
        const core::Rect& r = rects[i];
        XPutImage(output.display, output.window, output.gc, output.image, r.x, r.y, r.x, r.y,
                  static_cast<unsigned>(r.width), static_cast<unsigned>(r.height));
    }
    XFlush(output.display);
}

void x_image_output_close(XImageOutput& output) {
    free_image(output);
    if (output.gc != nullptr) XFreeGC(output.display, output.gc);
    output = XImageOutput{};
}

}  // namespace x11
