// An XImage in the visual's own pixel format, written by the presenter in the
// machine's byte order and put to the window with XPutImage (Xlib swaps the
// bytes for a server that wants the other order), or XShmPutImage from a
// segment shared with a local server.
//
// A shared image is put without waiting for the server to have read it: the
// next present may write pixels while the server still reads the last put.
// That can show a pixel one frame early, never a wrong picture at rest: every
// pixel written is put again in the rectangles of the present that wrote it.
// A band is rewritten for each piece, so bands go through the connection.
#include "x11/x_image_output.h"

#include "x11/x_fills.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace x11 {
namespace {

void free_image(XImageOutput& output) {
    if (output.image == nullptr) return;
    if (output.shm.shmaddr != nullptr) {
        // The server's attachment goes with the detach; the segment, marked
        // for removal, with the last one.
        XShmDetach(output.display, &output.shm);
        output.image->data = nullptr;
        output.image->obdata = nullptr;
        shmdt(output.shm.shmaddr);
        output.shm = XShmSegmentInfo{};
    }
    XDestroyImage(output.image);  // frees its own pixels too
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

// A server on this machine: only there is a segment id the same segment.
bool display_is_local(Display* display) {
    const char* name = DisplayString(display);
    return name != nullptr && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0 || name[0] == '/');
}

bool g_attach_failed = false;
int note_attach_error(Display*, XErrorEvent*) {
    g_attach_failed = true;
    return 0;
}

// The image's pixels in a new shared segment the server has attached; false,
// holding nothing new, when the server refuses it.
bool attach_shared(XImageOutput& output, size_t bytes) {
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return false;
    void* address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    output.shm = XShmSegmentInfo{0, id, static_cast<char*>(address), False};
    // A refusal comes back as an X error: asked for once, at the first image.
    g_attach_failed = false;
    XSync(output.display, False);
    const XErrorHandler previous = XSetErrorHandler(note_attach_error);
    const Status attached = XShmAttach(output.display, &output.shm);
    XSync(output.display, False);
    XSetErrorHandler(previous);
    // Gone once both sides have let go of it, whatever happens to the program.
    shmctl(id, IPC_RMID, nullptr);
    if (attached == 0 || g_attach_failed) {
        shmdt(address);
        output.shm = XShmSegmentInfo{};
        return false;
    }
    output.image->data = output.shm.shmaddr;
    output.image->obdata = reinterpret_cast<char*>(&output.shm);
    std::memset(output.image->data, 0, bytes);
    return true;
}

// An image of width x height, its pixels black, shared with the server when it can be.
bool make_image(XImageOutput& output, int width, int height, bool shared) {
    // The same image either way; a shared one names its segment as XShmCreateImage's would.
    output.image =
        XCreateImage(output.display, output.visual, static_cast<unsigned>(output.depth), ZPixmap, 0, nullptr,
                     static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (output.image == nullptr) return failed(output, "XCreateImage", "Xlib gave no image");
    output.image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    if (!core::format_supported(format_of(output))) {
        free_image(output);
        return failed(output, "XCreateImage", "the visual's pixel format cannot be written");
    }
    const size_t bytes = static_cast<size_t>(output.image->bytes_per_line) * static_cast<size_t>(height);
    if (shared) {
        if (attach_shared(output, bytes)) return true;
        output.shm_usable = false;  // refused: plain images from now on
    }
    output.image->data = static_cast<char*>(std::calloc(bytes, 1));
    if (output.image->data == nullptr) {
        free_image(output);
        return failed(output, "calloc", "no memory for the image");
    }
    return true;
}

// Bytes a pixel of this visual takes in an image.
int bytes_per_pixel(const XImageOutput& output) {
    int count = 0;
    const XPixmapFormatValues* formats = XListPixmapFormats(output.display, &count);
    int bits = 32;
    for (int i = 0; i < count; ++i) {
        if (formats[i].depth == output.depth) bits = formats[i].bits_per_pixel;
    }
    XFree(const_cast<XPixmapFormatValues*>(formats));
    return std::max(1, bits / 8);
}

// Fills of a banded present, sent together once its pieces are written.
Fill g_pending[kMaxFills];
int g_pending_count = 0;

void send_pending(const XImageOutput& output) {
    // Fills never overlap, so their order within a value does not matter.
    std::sort(g_pending, g_pending + g_pending_count,
              [](const Fill& a, const Fill& b) { return a.pixel < b.pixel; });
    send_fills(output.display, output.window, output.gc, g_pending, g_pending_count);
    g_pending_count = 0;
}

// A piece written into the band at its top left corner kept as fills when
// they take fewer bytes than its image (each rectangle's share of the
// requests counted; the foregrounds come once a present). False: put it.
bool pend_fills(const XImageOutput& output, const core::OutputPixels& band, const core::Rect& piece) {
    static Fill planned[kMaxFills];
    const core::Rect local{0, 0, piece.width, piece.height};
    const int n = plan_fills(band, &local, 1, planned);
    if (n < 0 || static_cast<size_t>(n) * kFillRectangleBytes >=
                     put_request_bytes(&local, 1, band.format.bytes_per_pixel)) {
        return false;
    }
    if (g_pending_count + n > kMaxFills) send_pending(output);
    for (int i = 0; i < n; ++i) {
        Fill f = planned[i];
        f.rect.x = static_cast<short>(f.rect.x + piece.x);
        f.rect.y = static_cast<short>(f.rect.y + piece.y);
        g_pending[g_pending_count++] = f;
    }
    return true;
}

// At a whole multiple, the picture's pixels of `r` (within the picture) kept
// as fills read from the screen: each screen pixel a block of one color.
// False, keeping nothing, at other sizes or when they do not fit.
bool pend_screen_fills(const XImageOutput& output, const core::Screen& screen,
                       const core::Presenter& presenter, const core::Rect& r) {
    static Fill planned[kMaxFills];
    const core::Placement& place = presenter.place;
    const int k = place.scale;
    if (k <= 0 || r.x < place.x || r.y < place.y || r.x + r.width > place.x + place.width ||
        r.y + r.height > place.y + place.height) {
        return false;
    }
    const int x0 = (r.x - place.x) / k, y0 = (r.y - place.y) / k;
    const int x1 = (r.x + r.width - place.x + k - 1) / k, y1 = (r.y + r.height - place.y + k - 1) / k;
    const int n = plan_screen_fills(screen, presenter.packed, core::Rect{x0, y0, x1 - x0, y1 - y0}, k,
                                    place.x, place.y, planned);
    if (n < 0) return false;
    if (g_pending_count + n > kMaxFills) send_pending(output);
    std::copy(planned, planned + n, g_pending + g_pending_count);
    g_pending_count += n;
    return true;
}

// Each piece of `r` that fits the band: written by the presenter, put. The
// border around the picture is filled by the server instead, as it is black.
void put_banded(XImageOutput& output, const core::Screen& screen, const core::Presenter& presenter,
                const core::Rect& r) {
    const core::Placement& place = presenter.place;
    const int left = std::max(r.x, place.x), right = std::min(r.x + r.width, place.x + place.width);
    const int top = std::max(r.y, place.y), bottom = std::min(r.y + r.height, place.y + place.height);
    XSetForeground(output.display, output.gc, 0);  // black, with no bits beyond the colors set
    if (left >= right || top >= bottom) {
        XFillRectangle(output.display, output.window, output.gc, r.x, r.y, static_cast<unsigned>(r.width),
                       static_cast<unsigned>(r.height));
        return;
    }
    const XRectangle border[] = {
        {static_cast<short>(r.x), static_cast<short>(r.y), static_cast<unsigned short>(r.width),
         static_cast<unsigned short>(top - r.y)},
        {static_cast<short>(r.x), static_cast<short>(bottom), static_cast<unsigned short>(r.width),
         static_cast<unsigned short>(r.y + r.height - bottom)},
        {static_cast<short>(r.x), static_cast<short>(top), static_cast<unsigned short>(left - r.x),
         static_cast<unsigned short>(bottom - top)},
        {static_cast<short>(right), static_cast<short>(top),
         static_cast<unsigned short>(r.x + r.width - right), static_cast<unsigned short>(bottom - top)},
    };
    for (const XRectangle& b : border) {
        if (b.width > 0 && b.height > 0)
            XFillRectangle(output.display, output.window, output.gc, b.x, b.y, b.width, b.height);
    }
    // At a whole multiple each screen pixel is a block of one color: the
    // server fills the blocks from the screen's runs, and nothing is written.
    if (pend_screen_fills(output, screen, presenter, core::Rect{left, top, right - left, bottom - top}))
        return;
    XImage* band = output.image;
    const core::OutputPixels into{reinterpret_cast<uint8_t*>(band->data), band->bytes_per_line, band->width,
                                  band->height, format_of(output)};
    for (int y = top; y < bottom; y += band->height) {
        for (int x = left; x < right; x += band->width) {
            const core::Rect piece{x, y, std::min(band->width, right - x),
                                   std::min(band->height, bottom - y)};
            core::present_render(screen, presenter, piece, into);
            if (!pend_fills(output, into, piece)) {
                XPutImage(output.display, output.window, output.gc, band, 0, 0, piece.x, piece.y,
                          static_cast<unsigned>(piece.width), static_cast<unsigned>(piece.height));
            }
        }
    }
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
    output.shm_usable = display_is_local(display) && XShmQueryExtension(display);
    output.gc = XCreateGC(display, window, 0, nullptr);
    if (output.gc == nullptr) {
        const XFailure failure{"XCreateGC", "Xlib gave no graphics context"};
        x_image_output_close(output);
        output.failure = failure;
        return false;
    }
    // Exposures of a put onto a covered window are none of the program's business.
    XSetGraphicsExposures(display, output.gc, False);
    if (!x_image_output_resize(output, width, height)) {
        const XFailure failure = output.failure;
        x_image_output_close(output);
        output.failure = failure;
        return false;
    }
    return true;
}

bool x_image_output_resize(XImageOutput& output, int width, int height) {
    if (output.image != nullptr && output.width == width && output.height == height) return true;
    free_image(output);
    output.width = width;
    output.height = height;
    if (output.gc == nullptr) return failed(output, "XCreateImage", "the output is closed");
    if (width <= 0 || height <= 0) return failed(output, "XCreateImage", "the window has no pixels");
    const size_t pixel = static_cast<size_t>(bytes_per_pixel(output));
    const size_t row = pixel * static_cast<size_t>(width);
    output.banded = row * static_cast<size_t>(height) > kKeptImageBytes;
    if (!output.banded) return make_image(output, width, height, output.shm_usable);
    // A band as wide as the picture can be and as tall as fits; black for the border.
    const int band_width = std::min({width, core::kMaxPictureSide, static_cast<int>(kBandBytes / pixel)});
    const int band_height = static_cast<int>(std::clamp<size_t>(
        kBandBytes / (pixel * static_cast<size_t>(band_width)), 1, static_cast<size_t>(height)));
    return make_image(output, band_width, band_height, false);
}

bool x_image_output_pixels(const XImageOutput& output, core::OutputPixels& out) {
    if (output.image == nullptr || output.banded) return false;
    out = core::OutputPixels{reinterpret_cast<uint8_t*>(output.image->data), output.image->bytes_per_line,
                             output.image->width, output.image->height, format_of(output)};
    return true;
}

void x_image_output_put(const XImageOutput& output, const core::Rect* rects, int count) {
    if (output.image == nullptr || output.banded) return;
    // Through the connection, the changes go as fills of one value each where that is fewer bytes.
    static Fill fills[kMaxFills];
    if (output.shm.shmaddr == nullptr && count > 0) {
        core::OutputPixels image{};
        x_image_output_pixels(output, image);
        const int planned = plan_fills(image, rects, count, fills);
        if (planned >= 0 && fill_request_bytes(fills, planned) <
                                put_request_bytes(rects, count, image.format.bytes_per_pixel)) {
            send_fills(output.display, output.window, output.gc, fills, planned);
            XFlush(output.display);
            return;
        }
    }
    for (int i = 0; i < count; ++i) {
        const core::Rect& r = rects[i];
        const auto width = static_cast<unsigned>(r.width), height = static_cast<unsigned>(r.height);
        if (output.shm.shmaddr != nullptr) {
            XShmPutImage(output.display, output.window, output.gc, output.image, r.x, r.y, r.x, r.y, width,
                         height, False);
        } else {
            XPutImage(output.display, output.window, output.gc, output.image, r.x, r.y, r.x, r.y, width,
                      height);
        }
    }
    XFlush(output.display);
}

int x_image_output_present(XImageOutput& output, core::Screen& screen, core::Presenter& presenter) {
    static core::Rect rects[core::kMaxRects];
    if (output.image == nullptr) return 0;
    if (!output.banded) {
        core::OutputPixels out{};
        x_image_output_pixels(output, out);
        const int count = core::present_screen(screen, presenter, out, rects);
        if (count == 0) return 0;
        // Through the connection, at a whole multiple, the changes go as the
        // screen's runs when that is fewer bytes than images (a shared image
        // costs the program less CPU than either).
        bool filled = output.shm.shmaddr == nullptr && presenter.place.scale > 0;
        for (int i = 0; filled && i < count; ++i)
            filled = pend_screen_fills(output, screen, presenter, rects[i]);
        if (filled && fill_request_bytes(g_pending, g_pending_count) <
                          put_request_bytes(rects, count, out.format.bytes_per_pixel)) {
            send_pending(output);
            XFlush(output.display);
            return count;
        }
        g_pending_count = 0;
        x_image_output_put(output, rects, count);
        return count;
    }
    // The window's size and format, with no pixels: the presenter only finds what to send.
    const core::OutputPixels window{nullptr, 0, output.width, output.height, format_of(output)};
    const int count = core::present_changes(screen, presenter, window, rects);
    for (int i = 0; i < count; ++i) put_banded(output, screen, presenter, rects[i]);
    if (g_pending_count > 0) send_pending(output);
    if (count > 0) XFlush(output.display);
    return count;
}

void x_image_output_close(XImageOutput& output) {
    free_image(output);
    if (output.gc != nullptr) XFreeGC(output.display, output.gc);
    output = XImageOutput{};
}

}  // namespace x11
