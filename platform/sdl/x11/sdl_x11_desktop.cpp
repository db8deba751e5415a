// X11 only: the frame a window manager puts around the window, whether full
// screen is really there, and the X screen saver let go after full screen.
//
// The frame is known before the window is shown, so that window and frame
// together fit the work area and sit in its middle. A window manager that
// supports _NET_REQUEST_FRAME_EXTENTS sets _NET_FRAME_EXTENTS on a window that
// is not yet mapped when asked: the program's own window, still hidden, asked
// on SDL's connection. The answer is only looked for in SDL's event queue,
// never taken from it, so SDL still sees every event of its window.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <poll.h>

#include <algorithm>
#include <chrono>

#include "sdl/sdl_syswm.h"
#include "sdl/x11/sdl_x11_desktop.h"

namespace {

// How long the window manager has to answer. It answers in a few
// milliseconds, but a loaded machine can keep it from doing so for long;
// only a window manager that says it answers and does not waits it out.
constexpr std::chrono::milliseconds kAnswerTimeout{2000};
// How long a window manager has to carry out a move of a hidden window: as
// long as SDL waits for one itself.
constexpr std::chrono::milliseconds kPlaceTimeout{100};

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

// An event about the window looked for in the queue: a property set
// (PropertyNotify), or the window at a size and place (ConfigureNotify).
struct Awaited {
    int type;
    Window window;
    Atom property;
    int x, y, width, height;
    bool seen;
};

bool is_awaited(const XEvent& event, const Awaited& awaited) {
    if (event.type != awaited.type) return false;
    if (event.type == PropertyNotify) {
        return event.xproperty.window == awaited.window && event.xproperty.atom == awaited.property &&
               event.xproperty.state == PropertyNewValue;
    }
    const XConfigureEvent& c = event.xconfigure;
    return event.type == ConfigureNotify && c.window == awaited.window && c.x == awaited.x &&
           c.y == awaited.y && c.width == awaited.width && c.height == awaited.height;
}

// Notes the awaited event among the queued ones and takes none of them.
Bool note_awaited(Display*, XEvent* event, XPointer arg) {
    auto* awaited = reinterpret_cast<Awaited*>(arg);
    if (is_awaited(*event, *awaited)) awaited->seen = true;
    return False;
}

// Waits for the event, leaving SDL's queue as it is; false if it does not come in time.
bool await(Display* display, Awaited& awaited, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Flushes, reads what the server has sent, and looks through the queue.
        XEvent unused;
        XCheckIfEvent(display, &unused, note_awaited, reinterpret_cast<XPointer>(&awaited));
        if (awaited.seen) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()) + 1);
    }
}

// Asks for the frame of the window, which SDL made with PropertyChangeMask
// selected, and waits for the answer.
bool ask_frame(Display* display, Window window, Atom request, Atom extents, sdl_backend::Frame& frame) {
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = request;
    message.xclient.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &message);
    Awaited answer{PropertyNotify, window, extents, 0, 0, 0, 0, false};
    return await(display, answer, kAnswerTimeout) && read_extents(display, window, extents, frame);
}

}  // namespace

namespace sdl_backend {

bool x11_frame_extents(SDL_Window* window, Frame& frame) {
    frame = Frame{};
    SDL_SysWMinfo info;
    if (!window_system_info(window, SDL_SYSWM_X11, info)) return false;
    Display* display = info.info.x11.display;
    // SDL has these already: Xlib answers them from its own store.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    if (!root_property_has(display, check, XA_WINDOW, None)) {
        return true;  // without a window manager nothing frames the window
    }
    return root_property_has(display, supported, XA_ATOM, request) &&
           ask_frame(display, info.info.x11.window, request, extents, frame);
}

void x11_place_hidden_window(SDL_Window* window, int x, int y, int width, int height) {
    SDL_SysWMinfo info;
    if (!window_system_info(window, SDL_SYSWM_X11, info)) return;
    Display* display = info.info.x11.display;
    XMoveResizeWindow(display, info.info.x11.window, x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
    Awaited placed{ConfigureNotify, info.info.x11.window, None, x, y, width, height, false};
    await(display, placed, kPlaceTimeout);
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
