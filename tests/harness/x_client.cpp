#include "x_client.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>

#include "window_manager.h"

namespace e2e {
namespace {

// Requests on a window that has just gone away fail; that is an answer here,
// not a reason to end the process as Xlib's default handler would.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

}  // namespace

namespace {

// The pixel value of an 8-bit component in a true-color visual's mask.
unsigned long true_color(unsigned long mask, unsigned value) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    int bits = 0;
    while (((mask >> (shift + bits)) & 1) != 0) ++bits;
    const unsigned long v = bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8) : value >> (8 - bits);
    return v << shift;
}

// A WM_PROTOCOLS message as a window manager sends it: the protocol, the time
// stamp and the window.
void send_wm_protocol(Display* dpy, Window w, const char* protocol, long stamp) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, protocol, False));
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = static_cast<long>(w);
    XSendEvent(dpy, w, False, NoEventMask, &event);
    XSync(dpy, False);
}

std::string window_title(Display* dpy, Window w) {
    const Atom net_wm_name = XInternAtom(dpy, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(dpy, w, net_wm_name, 0, 256, False, utf8, &type, &format, &items, &after, &data) ==
            Success &&
        data != nullptr) {
        title.assign(reinterpret_cast<char*>(data), items);
    }
    if (data != nullptr) XFree(data);
    if (!title.empty()) return title;
    char* name = nullptr;
    if (XFetchName(dpy, w, &name) != 0 && name != nullptr) {
        title = name;
        XFree(name);
    }
    return title;
}

std::optional<Window> search(Display* dpy, Window parent, const std::string& title, int depth) {
    Window root, up;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(dpy, parent, &root, &up, &children, &count) == 0) return std::nullopt;
    std::optional<Window> found;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(dpy, children[i], &attributes) == 0) continue;
        if (attributes.map_state == IsViewable && window_title(dpy, children[i]) == title) {
            found = children[i];
        } else if (depth > 0) {
            found = search(dpy, children[i], title, depth - 1);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

}  // namespace

XClient::XClient(const std::string& display) {
    XSetErrorHandler(ignore_x_error);
    dpy_ = XOpenDisplay(display.c_str());
    window_manager_ = dpy_ != nullptr && window_manager_running(dpy_);
}

XClient::~XClient() {
    if (dpy_ == nullptr) return;
    take_away_cover();
    XCloseDisplay(dpy_);
}

std::optional<Window> XClient::find_window_now(const std::string& title) {
    if (dpy_ == nullptr) return std::nullopt;
    // A top-level window, in the frame of a window manager or not, or a
    // child of either (what xdotool finds by name too).
    return search(dpy_, DefaultRootWindow(dpy_), title, 2);
}

std::optional<Window> XClient::find_window(const std::string& title, milliseconds timeout) {
    std::optional<Window> found;
    wait_until([&] { return (found = find_window_now(title)).has_value(); }, timeout, milliseconds(2));
    return found;
}

bool XClient::window_exists(Window w) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(dpy_, w, &attributes) != 0;
}

// A window manager may still be mapping the window, and focuses a window it
// maps itself: the focus is set again until the server reports it there.
bool XClient::focus(Window w, milliseconds timeout, bool warp_pointer) {
    bool pointer_in = !warp_pointer;
    return wait_until(
        [&] {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(dpy_, w, &attributes) == 0 || attributes.map_state != IsViewable) {
                return false;
            }
            if (!pointer_in) {
                XWarpPointer(dpy_, None, w, 0, 0, 0, 0, attributes.width / 2, attributes.height / 2);
                pointer_in = true;
            }
            Window focused = 0;
            int revert = 0;
            XGetInputFocus(dpy_, &focused, &revert);
            if (focused == w) return true;
            XSetInputFocus(dpy_, w, RevertToPointerRoot, CurrentTime);
            XSync(dpy_, False);
            return false;
        },
        timeout, milliseconds(10));
}

std::optional<XRectangle> XClient::on_screen(Window w) {
    XWindowAttributes attributes;
    int x = 0, y = 0;
    Window child;
    if (XGetWindowAttributes(dpy_, w, &attributes) == 0 ||
        XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, &x, &y, &child) == 0) {
        return std::nullopt;
    }
    return XRectangle{static_cast<short>(x), static_cast<short>(y),
                      static_cast<unsigned short>(attributes.width),
                      static_cast<unsigned short>(attributes.height)};
}

namespace {

// One channel of an X pixel: its level and how many levels the mask holds.
struct Channel {
    int shift = 0;
    unsigned long top = 0;
    explicit Channel(unsigned long mask) {
        if (mask == 0) return;
        while (((mask >> shift) & 1) == 0) ++shift;
        top = mask >> shift;
    }
    unsigned long level(unsigned long pixel) const { return (pixel >> shift) & top; }
    uint32_t to8(unsigned long pixel) const {
        return top == 0 ? 0 : static_cast<uint32_t>(level(pixel) * 255 / top);
    }
    unsigned long of8(uint32_t value) const { return (value * top + 127) / 255; }
};

// Colors of a visual with fewer or more than 8 bits a channel: a pixel whose
// levels are exactly those of a default palette color, rounded to the nearest
// level, reads as that color; any other as its levels scaled to 8 bits.
struct ColorReader {
    Channel r, g, b;
    bool eight;
    explicit ColorReader(const XImage* image)
        : r(image->red_mask),
          g(image->green_mask),
          b(image->blue_mask),
          eight(r.top == 255 && g.top == 255 && b.top == 255) {}
    uint32_t rgb(unsigned long pixel) const {
        if (!eight) {
            for (uint32_t c : default_colors()) {
                if (r.level(pixel) == r.of8(c >> 16) && g.level(pixel) == g.of8((c >> 8) & 255) &&
                    b.level(pixel) == b.of8(c & 255)) {
                    return c;
                }
            }
        }
        return r.to8(pixel) << 16 | g.to8(pixel) << 8 | b.to8(pixel);
    }
};

}  // namespace

namespace {

// The pixels of a rectangle of a drawable, 0xRRGGBB each.
std::optional<Image> read_image(Display* dpy, Drawable from, int x, int y, int width, int height) {
    XImage* image = XGetImage(dpy, from, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) return std::nullopt;
    Image out{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height))};
    const bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 &&
                        image->green_mask == 0xFF00 && image->blue_mask == 0xFF &&
                        image->byte_order == LSBFirst;
    const ColorReader reader(image);
    for (int row = 0; row < out.height; ++row) {
        const char* bytes = image->data + static_cast<size_t>(row) * image->bytes_per_line;
        for (int column = 0; column < out.width; ++column) {
            uint32_t v;
            if (direct) {
                std::memcpy(&v, bytes + static_cast<size_t>(column) * 4, 4);
            } else {
                v = reader.rgb(XGetPixel(image, column, row));
            }
            out.rgb[static_cast<size_t>(row) * out.width + column] = v & 0xFFFFFF;
        }
    }
    XDestroyImage(image);
    return out;
}

// A window's pixels reduced to 640 x 480: its size must be an integer multiple of that.
std::optional<Picture> reduce(const std::optional<Image>& image) {
    if (!image) return std::nullopt;
    const int scale = image->width / kWidth;
    if (scale < 1 || image->width != scale * kWidth || image->height != scale * kHeight) return std::nullopt;
    Picture p;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) p.at(x, y) = image->at(x * scale, y * scale);
    }
    return p;
}

}  // namespace

std::optional<Image> XClient::grab_window(Window w) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(dpy_, w, &attributes) == 0 || attributes.map_state != IsViewable) {
        return std::nullopt;
    }
    return read_image(dpy_, w, 0, 0, attributes.width, attributes.height);
}

std::optional<Picture> XClient::grab_shown(Window w) {
    XWindowAttributes attributes;
    const std::optional<XRectangle> place = on_screen(w);
    if (!place || XGetWindowAttributes(dpy_, w, &attributes) == 0 || attributes.map_state != IsViewable) {
        return std::nullopt;
    }
    const Window root = DefaultRootWindow(dpy_);
    XWindowAttributes screen;
    if (XGetWindowAttributes(dpy_, root, &screen) == 0 || place->x < 0 || place->y < 0 ||
        place->x + place->width > screen.width || place->y + place->height > screen.height) {
        return std::nullopt;
    }
    return reduce(read_image(dpy_, root, place->x, place->y, place->width, place->height));
}

std::optional<Picture> XClient::grab(Window w) { return reduce(grab_window(w)); }

std::optional<uint64_t> XClient::shown_hash(Window w) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(dpy_, w, &attributes) == 0 || attributes.map_state != IsViewable) {
        return std::nullopt;
    }
    // Read from the root window: a window that reaches past the screen's
    // edges cannot be read as a whole.
    const Window root = DefaultRootWindow(dpy_);
    XWindowAttributes screen;
    int x = 0;
    int y = 0;
    Window child;
    if (XGetWindowAttributes(dpy_, root, &screen) == 0 ||
        XTranslateCoordinates(dpy_, w, root, 0, 0, &x, &y, &child) == 0) {
        return std::nullopt;
    }
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + attributes.width, screen.width);
    const int bottom = std::min(y + attributes.height, screen.height);
    if (left >= right || top >= bottom) return std::nullopt;
    XImage* image = XGetImage(dpy_, root, left, top, static_cast<unsigned>(right - left),
                              static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
    if (image == nullptr) return std::nullopt;
    // FNV-1a over the pixel bytes of each row, leaving out any row padding.
    uint64_t hash = 1469598103934665603ull;
    const size_t row_bytes = static_cast<size_t>(image->width) * image->bits_per_pixel / 8;
    for (int row = 0; row < image->height; ++row) {
        const auto* p = reinterpret_cast<const unsigned char*>(image->data) +
                        static_cast<size_t>(row) * image->bytes_per_line;
        for (size_t i = 0; i < row_bytes; ++i) {
            hash ^= p[i];
            hash *= 1099511628211ull;
        }
    }
    XDestroyImage(image);
    return hash;
}

bool XClient::shown_changes(Window w, milliseconds timeout) {
    std::optional<uint64_t> first = shown_hash(w);
    return wait_until(
        [&] {
            const std::optional<uint64_t> now = shown_hash(w);
            if (!first) first = now;
            return first && now && *now != *first;
        },
        timeout, milliseconds(20));
}

// SDL answers a _NET_WM_PING by sending it on to the root window as soon as
// its X event loop reaches it, so the answer means that every event before it
// has been read.
bool XClient::wait_ping_answered(Window w, milliseconds timeout) {
    const Window root = DefaultRootWindow(dpy_);
    const long stamp = next_ping_++;
    XSelectInput(dpy_, root, SubstructureNotifyMask);
    send_wm_protocol(dpy_, w, "_NET_WM_PING", stamp);
    // A window that has gone (the program ended) answers nothing: no need to wait.
    bool gone = false;
    const bool answered = wait_until(
        [&] {
            while (XPending(dpy_) > 0) {
                XEvent e;
                XNextEvent(dpy_, &e);
                if (e.type == ClientMessage && e.xclient.window == root && e.xclient.data.l[1] == stamp) {
                    return true;
                }
            }
            gone = !window_exists(w);
            return gone;
        },
        timeout, milliseconds(2));
    XSelectInput(dpy_, root, NoEventMask);
    XSync(dpy_, True);  // drops whatever else the root window reported
    return answered && !gone;
}

// The program may still be handing the events it has read to its key queue:
// it presents nothing until its event loop is done with them. So once the ping
// is answered, a mark in a color no 6-bit palette entry converts to is painted
// on the window and an expose is sent: the mark is gone once the redraw that
// follows the expose is shown, and any present that covers it was made after
// the ping's answer, so after the loop that read every earlier event.
bool XClient::wait_events_handled(Window w, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    if (!wait_ping_answered(w, timeout)) return false;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(dpy_, w, &attributes) == 0 || attributes.map_state != IsViewable) return false;
    const Visual* visual = attributes.visual;
    const unsigned long masks = visual->red_mask | visual->green_mask | visual->blue_mask;
    const unsigned long mark = true_color(visual->red_mask, 1) | true_color(visual->green_mask, 2) |
                               true_color(visual->blue_mask, 3);
    constexpr int kMark = 8;
    const int x = attributes.width / 2 - kMark / 2;
    const int y = attributes.height / 2 - kMark / 2;
    GC gc = XCreateGC(dpy_, w, 0, nullptr);
    XSetForeground(dpy_, gc, mark);
    XFillRectangle(dpy_, w, gc, x, y, kMark, kMark);
    XFreeGC(dpy_, gc);
    XClearArea(dpy_, w, 0, 0, 1, 1, True);
    XSync(dpy_, False);
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    return wait_until(
        [&] {
            XImage* image = XGetImage(dpy_, w, x, y, kMark, kMark, AllPlanes, ZPixmap);
            if (image == nullptr) return false;
            bool marked = false;
            for (int j = 0; j < kMark && !marked; ++j) {
                for (int i = 0; i < kMark && !marked; ++i) marked = (XGetPixel(image, i, j) & masks) == mark;
            }
            XDestroyImage(image);
            return !marked;
        },
        std::max(left, milliseconds(0)), milliseconds(5));
}

void XClient::key(unsigned long keysym, bool down) {
    const KeyCode code = XKeysymToKeycode(dpy_, keysym);
    if (code == 0) return;
    XTestFakeKeyEvent(dpy_, code, down ? True : False, CurrentTime);
    XFlush(dpy_);
}

void XClient::tap(unsigned long keysym) {
    key(keysym, true);
    XSync(dpy_, False);
    sleep_for(milliseconds(5));
    key(keysym, false);
    XSync(dpy_, False);
    sleep_for(milliseconds(5));
}

void XClient::tap_with(unsigned long modifier, unsigned long keysym) {
    key(modifier, true);
    tap(keysym);
    key(modifier, false);
    XSync(dpy_, False);
}

void XClient::type(const std::string& text) {
    for (char c : text) {
        if (c == '\n') {
            tap(XK_Return);
        } else if (c == ' ') {
            tap(XK_space);
        } else {
            // Latin-1 keysyms equal their characters for letters and digits.
            tap(static_cast<unsigned char>(c));
        }
    }
}

void XClient::tap_burst(const std::vector<unsigned long>& keys, int count) {
    if (keys.empty()) return;
    for (int i = 0; i < count; ++i) {
        const unsigned long keysym = keys[static_cast<size_t>(i) % keys.size()];
        key(keysym, true);
        key(keysym, false);
    }
    sync();
}

void XClient::send_keys(const std::vector<KeyEvent>& events) {
    for (const KeyEvent& e : events) key(e.keysym, e.down);
    sync();
}

std::optional<KeyCode> XClient::key_named(const std::string& name) {
    XkbDescPtr keyboard = XkbGetKeyboard(dpy_, XkbAllComponentsMask, XkbUseCoreKbd);
    if (keyboard == nullptr) return std::nullopt;
    std::optional<KeyCode> found;
    if (keyboard->names != nullptr && keyboard->names->keys != nullptr) {
        for (int code = keyboard->min_key_code; code <= keyboard->max_key_code && !found; ++code) {
            const XkbKeyNameRec& key_name = keyboard->names->keys[code];
            if (name == std::string(key_name.name, strnlen(key_name.name, XkbKeyNameLength))) {
                found = static_cast<KeyCode>(code);
            }
        }
    }
    XkbFreeKeyboard(keyboard, XkbAllComponentsMask, True);
    return found;
}

void XClient::tap_key(KeyCode code) {
    XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
    XSync(dpy_, False);
    sleep_for(milliseconds(5));
    XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
    XSync(dpy_, False);
    sleep_for(milliseconds(5));
}

void XClient::hold(unsigned long keysym, milliseconds d) {
    key(keysym, true);
    sleep_for(d);
    key(keysym, false);
    sync();
}

void XClient::set_auto_repeat(milliseconds delay, milliseconds interval) {
    XKeyboardControl control;
    control.auto_repeat_mode = AutoRepeatModeOn;
    XChangeKeyboardControl(dpy_, KBAutoRepeatMode, &control);
    XkbSetAutoRepeatRate(dpy_, XkbUseCoreKbd, static_cast<unsigned>(delay.count()),
                         static_cast<unsigned>(interval.count()));
    sync();
}

void XClient::sync() { XSync(dpy_, False); }

void XClient::close_window(Window w) { send_wm_protocol(dpy_, w, "WM_DELETE_WINDOW", CurrentTime); }

void XClient::destroy_window(Window w) {
    XDestroyWindow(dpy_, w);
    XSync(dpy_, False);
}

std::optional<Icon> XClient::window_icon(Window w) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(dpy_, "_NET_WM_ICON", False);
    if (XGetWindowProperty(dpy_, w, property, 0, 1 << 24, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) != Success) {
        return std::nullopt;
    }
    std::optional<Icon> icon;
    // Format 32 properties come as longs, one value each: width, height, pixels.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    if (data != nullptr && type == XA_CARDINAL && format == 32 && count >= 2) {
        const unsigned long width = values[0], height = values[1];
        if (width > 0 && height > 0 && width * height <= count - 2) {
            icon = Icon{static_cast<int>(width), static_cast<int>(height), {}};
            for (unsigned long i = 0; i < width * height; ++i) {
                icon->argb.push_back(static_cast<uint32_t>(values[2 + i]));
            }
        }
    }
    if (data != nullptr) XFree(data);
    return icon;
}

void XClient::resize(Window w, unsigned width, unsigned height) {
    XResizeWindow(dpy_, w, width, height);
    sync();
}

namespace {

bool viewable(Display* dpy, Window w) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(dpy, w, &attributes) != 0 && attributes.map_state == IsViewable;
}

}  // namespace

bool XClient::hide(Window w) {
    // The WM_CHANGE_STATE request to the window manager; without one the
    // window is unmapped as it would.
    XIconifyWindow(dpy_, w, DefaultScreen(dpy_));
    if (!window_manager_) XUnmapWindow(dpy_, w);
    sync();
    return wait_until([&] { return !viewable(dpy_, w); }, milliseconds(30000));
}

bool XClient::show(Window w) {
    if (window_manager_) {
        // _NET_ACTIVE_WINDOW as a pager sends it: the window manager restores
        // the window, raises and focuses it.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = XInternAtom(dpy_, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy_, DefaultRootWindow(dpy_), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
    } else {
        XMapRaised(dpy_, w);
    }
    sync();
    return wait_until([&] { return viewable(dpy_, w); }, milliseconds(30000));
}

bool XClient::cover(Window w, uint32_t rgb) {
    take_away_cover();
    const std::optional<XRectangle> place = on_screen(w);
    if (!place) return false;
    const int screen = DefaultScreen(dpy_);
    const Visual* visual = DefaultVisual(dpy_, screen);
    const unsigned long pixel = true_color(visual->red_mask, rgb >> 16) |
                                true_color(visual->green_mask, (rgb >> 8) & 255) |
                                true_color(visual->blue_mask, rgb & 255);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = pixel;
    cover_ = XCreateWindow(dpy_, DefaultRootWindow(dpy_), place->x, place->y, place->width, place->height, 0,
                           CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel,
                           &attributes);
    XMapRaised(dpy_, cover_);
    sync();
    const unsigned long masks = visual->red_mask | visual->green_mask | visual->blue_mask;
    const int x = std::max<int>(place->x, 0) + 2, y = std::max<int>(place->y, 0) + 2;
    return wait_until(
        [&] {
            XImage* image = XGetImage(dpy_, DefaultRootWindow(dpy_), x, y, 1, 1, AllPlanes, ZPixmap);
            if (image == nullptr) return false;
            const bool shown = (XGetPixel(image, 0, 0) & masks) == pixel;
            XDestroyImage(image);
            return shown;
        },
        milliseconds(30000));
}

void XClient::take_away_cover() {
    if (cover_ == 0) return;
    XDestroyWindow(dpy_, cover_);
    cover_ = 0;
    sync();
}

bool XClient::grant_fullscreen(Window w, const std::function<void()>& request, milliseconds timeout) {
    const Window root = DefaultRootWindow(dpy_);
    const Atom state = XInternAtom(dpy_, "_NET_WM_STATE", False);
    const Atom fullscreen = XInternAtom(dpy_, "_NET_WM_STATE_FULLSCREEN", False);
    // Requests are client messages to the root window for its substructure.
    XSelectInput(dpy_, root, SubstructureNotifyMask);
    sync();
    request();
    bool asked = wait_until(
        [&] {
            while (XPending(dpy_) > 0) {
                XEvent e;
                XNextEvent(dpy_, &e);
                if (e.type == ClientMessage && e.xclient.window == w && e.xclient.message_type == state &&
                    e.xclient.data.l[0] == 1 && static_cast<Atom>(e.xclient.data.l[1]) == fullscreen) {
                    return true;
                }
            }
            return false;
        },
        timeout, milliseconds(5));
    XSelectInput(dpy_, root, NoEventMask);
    if (!asked) return false;
    if (window_manager_) return true;  // it is the window manager's to grant
    XChangeProperty(dpy_, w, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&fullscreen), 1);
    XMoveResizeWindow(dpy_, w, 0, 0, static_cast<unsigned>(DisplayWidth(dpy_, DefaultScreen(dpy_))),
                      static_cast<unsigned>(DisplayHeight(dpy_, DefaultScreen(dpy_))));
    sync();
    return true;
}

}  // namespace e2e
