// X11 only: the frame a window manager puts around the window, whether full
// screen is really there, and the X screen saver let go after full screen.
//
// The frame is known before the window is sized and placed, so that window
// and frame together fit the work area and sit in its middle.
// A window manager that supports _NET_REQUEST_FRAME_EXTENTS sets
// _NET_FRAME_EXTENTS on a window that is not yet mapped when asked. The
// question goes to a stand-in window on a connection of the program's own,
// not yet to the program's window, so SDL's connection and events are left
// alone; the stand-in is a plain top-level window titled like the program's,
// which window managers frame alike.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "sdl/sdl_syswm.h"
#include "sdl/x11/sdl_x11_desktop.h"

namespace {

// How long the window manager has to answer. It answers in a few
// milliseconds, but a loaded machine can keep it from doing so for long;
// only a window manager that says it answers and does not waits it out.
constexpr std::chrono::milliseconds kAnswerTimeout{2000};

// The atoms of a property of the root window of type ATOM or WINDOW; false
// when it has none.
bool root_property_has(Display* display, Atom property, Atom type, Atom wanted) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 4096, False, type, &actual,
                           &format, &count, &after, &data) != Success) {
        return false;
    }
    bool found = false;
    if (actual == type && format == 32 && data != nullptr) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = wanted == None || values[i] == wanted;
    }
    if (data != nullptr) XFree(data);
    return found;
}

bool read_extents(Display* display, Window window, Atom extents, sdl_backend::Frame& frame) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, extents, 0, 4, False, XA_CARDINAL, &actual, &format, &count,
                           &after, &data) != Success) {
        return false;
    }
    const bool ok = actual == XA_CARDINAL && format == 32 && count == 4 && data != nullptr;
    if (ok) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        frame = sdl_backend::Frame{static_cast<int>(values[0]), static_cast<int>(values[1]),
                                   static_cast<int>(values[2]), static_cast<int>(values[3])};
    }
    if (data != nullptr) XFree(data);
    return ok;
}

// Asks for the frame of a stand-in window and waits for the answer.
bool ask_frame(Display* display, Atom request, Atom extents, sdl_backend::Frame& frame) {
    const Window root = DefaultRootWindow(display);
    const Window window = XCreateSimpleWindow(display, root, 0, 0, 640, 480, 0, 0, 0);
    XStoreName(display, window, "KAVORT");
    XSelectInput(display, window, PropertyChangeMask);
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = request;
    message.xclient.format = 32;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
    XFlush(display);
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
    bool answered = false;
    while (!answered) {
        while (!answered && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            answered = event.type == PropertyNotify && event.xproperty.atom == extents &&
                       event.xproperty.state == PropertyNewValue;
        }
        if (answered) break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()) + 1);
    }
    const bool ok = answered && read_extents(display, window, extents, frame);
    XDestroyWindow(display, window);
    XSync(display, False);
    return ok;
}

}  // namespace

namespace sdl_backend {

bool x11_frame_extents(Frame& frame) {
    frame = Frame{};
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) return false;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    bool known = true;  // without a window manager nothing frames the window
    if (root_property_has(display, check, XA_WINDOW, None)) {
        known = root_property_has(display, supported, XA_ATOM, request) &&
                ask_frame(display, request, extents, frame);
    }
    XCloseDisplay(display);
    return known;
}

bool x11_fullscreen_granted(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool held = false;
    if (XGetWindowProperty(display, info.info.x11.window, state, 0, 64, False, XA_ATOM, &type, &format,
                           &count, &after, &data) == Success &&
        type == XA_ATOM && format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        held = std::find(atoms, atoms + count, fullscreen) != atoms + count;
    }
    if (data != nullptr) XFree(data);
    if (!held) return false;
    // Where the window is, from the server: SDL counts a full screen window
    // at its display's origin and size whatever the server says.
    XWindowAttributes attributes;
    Window child = 0;
    int x = 0, y = 0;
    if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0 ||
        XTranslateCoordinates(display, info.info.x11.window, attributes.root, 0, 0, &x, &y, &child) == 0) {
        return false;
    }
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && x <= bounds.x && y <= bounds.y &&
            x + attributes.width >= bounds.x + bounds.w && y + attributes.height >= bounds.y + bounds.h) {
            return true;
        }
    }
    return false;
}

// Without a screen saver on the session bus SDL suspends the X server's, but
// its SDL_EnableScreenSaver lifts that only when a D-Bus inhibition was made.
void x11_screen_saver_resume(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!window_system_info(window, SDL_SYSWM_X11, info)) return;
    Display* display = info.info.x11.display;
    int event_base = 0, error_base = 0;
    if (XScreenSaverQueryExtension(display, &event_base, &error_base) == 0) return;
    XScreenSaverSuspend(display, False);
    XFlush(display);
}

}  // namespace sdl_backend
