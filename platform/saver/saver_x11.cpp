// The saver's output: plain Xlib on a window it is given (xscreensaver's, a
// preview's, the root window) or one of its own. It follows the window's size,
// shows the picture where the desktop program would, ends when the window
// goes or xscreensaver unblanks, waits in poll() on the X connection, and gives itself the attract
// mode's key commands. Its standard streams are saver_streams.cpp's.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/clock.h"
#include "core/output.h"
#include "posix/clock.h"
#include "saver/saver_attract.h"
#include "saver/saver_backend.h"
#include "services/backend.h"
#include "services/services.h"
#include "x11/x_connection.h"
#include "x11/x_image_output.h"

namespace {

using core::kNsPerSecond;
// A window of its own starts at the picture's size.
constexpr unsigned kOwnWidth = 640, kOwnHeight = 480;

saver::Options g_options;
saver::Attract g_attract{0, 0, INT64_MAX};

Display* g_display = nullptr;
Window g_window = 0;  // the window drawn on, once it is watched
bool g_own_window = false;
Atom g_delete_window = None;
bool g_active = false;
// Whether the output ever opened: an end before that is a run that could not
// be had (no display, no such window), which xscreensaver expects as status 1.
bool g_ever_opened = false;
// Whether the window is mapped: the program's own from its MapNotify on, a
// window handed in from the start. Nothing is put on an unmapped one.
bool g_mapped = false;
x11::XImageOutput g_output{};
// What the window shows: no present without a change, or a redraw asked for.
core::Presenter g_presenter;
XErrorHandler g_previous_handler = nullptr;
// While a window id is first looked at: whether X answered with an error.
bool g_probing = false;
bool g_probe_failed = false;

[[noreturn]] void window_gone() { services::end_program(0); }

// Under xscreensaver: the root window's _SCREENSAVER_STATUS, which xscreensaver
// sets to 0 in its first slot the moment it unblanks, before it tells its
// display process to end the hack. That process hears of it through an Xt
// signal wake-up that can be missed until its next timer, seconds later; the
// hack's own end wakes it. None until a window xscreensaver named is watched.
Atom g_xscreensaver_status = None;

bool xscreensaver_unblanked() {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool read = XGetWindowProperty(g_display, DefaultRootWindow(g_display), g_xscreensaver_status, 0, 1,
                                         False, XA_INTEGER, &type, &format, &count, &after, &data) == Success;
    const bool unblanked =
        read && type == XA_INTEGER && format == 32 && count >= 1 && reinterpret_cast<long*>(data)[0] == 0;
    if (data != nullptr) XFree(data);
    return unblanked;
}

// The window drawn on destroyed by its owner: the run is over, whichever
// request failed for it. Errors while a given window is first looked at are
// answers; the rest go to Xlib's handler.
int filter_x_error(Display* display, XErrorEvent* error) {
    if (g_probing) {
        g_probe_failed = true;
        return 0;
    }
    if (x11::error_after_window_gone(display, *error, g_window)) window_gone();
    return g_previous_handler(display, error);
}

Window open_own_window() {
    const int screen = DefaultScreen(g_display);
    const Window w =
        XCreateSimpleWindow(g_display, RootWindow(g_display, screen), 0, 0, kOwnWidth, kOwnHeight, 0,
                            BlackPixel(g_display, screen), BlackPixel(g_display, screen));
    XStoreName(g_display, w, "KAVORT");
    XClassHint hint{const_cast<char*>("kavort"), const_cast<char*>("kavort")};
    XSetClassHint(g_display, w, &hint);
    g_delete_window = XInternAtom(g_display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(g_display, w, &g_delete_window, 1);
    // Whose window it is, for window managers and tools that end a program by its window.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        char* names[] = {host};
        XTextProperty machine;
        if (XStringListToTextProperty(names, 1, &machine) != 0) {
            XSetWMClientMachine(g_display, w, &machine);
            XFree(machine.value);
        }
    }
    const long pid = getpid();
    XChangeProperty(g_display, w, XInternAtom(g_display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    return w;
}

// The window's attributes and its events selected, with any X error caught:
// false when there is no such window. On xscreensaver's window, the root
// window's property changes besides.
bool watch_window(Window w, XWindowAttributes& attributes) {
    g_probing = true;
    g_probe_failed = false;
    const bool found = XGetWindowAttributes(g_display, w, &attributes) != 0;
    const Window root = DefaultRootWindow(g_display);
    const long root_mask = g_options.xscreensaver_window ? PropertyChangeMask : NoEventMask;
    if (found) XSelectInput(g_display, w, ExposureMask | StructureNotifyMask | (w == root ? root_mask : 0));
    if (found && w != root && root_mask != NoEventMask) XSelectInput(g_display, root, root_mask);
    if (root_mask != NoEventMask)
        g_xscreensaver_status = XInternAtom(g_display, "_SCREENSAVER_STATUS", False);
    XSync(g_display, False);
    g_probing = false;
    return found && !g_probe_failed;
}

// A window that could not be drawn on: the program's own is taken down again,
// so that a later open starts afresh. Always false, for video_open to return.
bool give_up_window(Window w) {
    if (g_own_window) {
        XDestroyWindow(g_display, w);
        XFlush(g_display);
    }
    g_own_window = false;
    g_window = 0;
    return false;
}

void present() {
    if (!g_active || !g_mapped) return;
    if (!core::present_due(services::g_screen, g_presenter)) return;
    x11::x_image_output_present(g_output, services::g_screen, g_presenter);
}

void resize(int width, int height) {
    if (!x11::x_image_output_resize(g_output, width, height)) {
        // No image until the window is of a size that can have one again.
        if (width > 0 && height > 0) {
            std::fprintf(stderr, "kavort: %s failed: %s\n", g_output.failure.call, g_output.failure.reason);
        }
    }
    core::presenter_reset(g_presenter);
}

void handle(const XEvent& e) {
    switch (e.type) {
        case ConfigureNotify:
            if (e.xconfigure.window == g_window) resize(e.xconfigure.width, e.xconfigure.height);
            break;
        case Expose:
            if (e.xexpose.window == g_window) core::presenter_reset(g_presenter);
            break;
        case MapNotify:
            if (e.xmap.window == g_window) {
                g_mapped = true;
                core::presenter_reset(g_presenter);
            }
            break;
        case UnmapNotify:
            if (e.xunmap.window == g_window) g_mapped = false;
            break;
        case DestroyNotify:
            if (e.xdestroywindow.window == g_window) window_gone();
            break;
        case ClientMessage:
            if (g_own_window && static_cast<Atom>(e.xclient.data.l[0]) == g_delete_window) window_gone();
            break;
        case PropertyNotify:
            if (g_xscreensaver_status != None && e.xproperty.atom == g_xscreensaver_status &&
                e.xproperty.window == DefaultRootWindow(g_display) && xscreensaver_unblanked()) {
                window_gone();
            }
            break;
        default:
            break;
    }
}

// The attract mode's commands that are due, into the key queue.
void give_commands() {
    uint8_t code;
    while (saver::attract_due(g_attract, backend::elapsed_ns(), &code)) {
        core::key_queue_push(services::g_keys, &code, 1);
    }
}

}  // namespace

namespace saver_backend {

void configure(const saver::Options& options, uint64_t attract_seed) {
    g_options = options;
    const int64_t mean_ns = static_cast<int64_t>(options.vary_seconds * static_cast<double>(kNsPerSecond));
    saver::attract_start(g_attract, attract_seed, mean_ns, backend::elapsed_ns());
}

}  // namespace saver_backend

namespace backend {

bool video_open() {
    if (g_active) return true;
    if (g_display == nullptr) {
        char reason[512];
        g_display = x11::open_display(reason, sizeof reason);
        if (g_display == nullptr) {
            std::fprintf(stderr, "kavort: %s\n", reason);
            return false;
        }
        g_previous_handler = XSetErrorHandler(filter_x_error);
        XSetIOErrorHandler(x11::end_for_lost_display);
    }
    Window w;
    switch (g_options.target) {
        case saver::Target::kRoot:
            w = DefaultRootWindow(g_display);
            break;
        case saver::Target::kWindowId:
            w = static_cast<Window>(g_options.window_id);
            break;
        default:
            w = open_own_window();
            g_own_window = true;
            break;
    }
    XWindowAttributes attributes;
    if (!watch_window(w, attributes)) {
        std::fprintf(stderr, "kavort: there is no window 0x%lx\n", static_cast<unsigned long>(w));
        return give_up_window(w);
    }
    if (attributes.c_class == InputOnly) {
        std::fprintf(stderr, "kavort: window 0x%lx is an InputOnly window, which cannot be drawn on\n",
                     static_cast<unsigned long>(w));
        return give_up_window(w);
    }
    char reason[160];
    if (!x11::visual_usable(attributes.visual, attributes.depth, reason, sizeof reason)) {
        std::fprintf(stderr, "kavort: %s\n", reason);
        return give_up_window(w);
    }
    g_window = w;
    // Mapped once its events are selected, so that its first Expose is seen.
    if (g_own_window) XMapWindow(g_display, w);
    if (!x11::x_image_output_open(g_output, g_display, w, attributes.visual, attributes.depth,
                                  std::max(attributes.width, 1), std::max(attributes.height, 1))) {
        std::fprintf(stderr, "kavort: %s failed: %s\n", g_output.failure.call, g_output.failure.reason);
        return give_up_window(w);
    }
    // The first frame goes out on the first pump (on its own window, once that is mapped).
    core::presenter_reset(g_presenter);
    g_mapped = !g_own_window;
    g_active = true;
    g_ever_opened = true;
    return true;
}

void video_close() {
    if (!g_active) return;
    x11::x_image_output_close(g_output);
    if (g_own_window) XDestroyWindow(g_display, g_window);
    g_window = 0;
    g_own_window = false;
    g_mapped = false;
    g_active = false;
    XFlush(g_display);
}

bool video_active() { return g_active; }

void video_redraw_needed() { core::presenter_reset(g_presenter); }

void pump_events() {
    if (g_display != nullptr) {
        while (XPending(g_display) > 0) {
            XEvent e;
            XNextEvent(g_display, &e);
            handle(e);
        }
    }
    give_commands();
    present();
}

void wait_until(int64_t deadline_ns) {
    const int64_t until = std::min(deadline_ns, saver::attract_deadline(g_attract));
    if (g_display != nullptr && XPending(g_display) == 0) {
        const int64_t now = elapsed_ns();
        if (until > now) {
            // The services never wait more than a second, so this fits an int.
            pollfd connection{ConnectionNumber(g_display), POLLIN, 0};
            poll(&connection, 1, static_cast<int>(core::ms_rounded_up(until - now)));
        }
    } else if (g_display == nullptr && until != kNever) {
        posix::sleep_until(until);
    }
    pump_events();
}

void exit_process(int status) {
    // The animation ends with status 0 when it cannot open its screen; as a
    // hack that is a failure to run as asked.
    if (!g_ever_opened && status == 0) status = 1;
    std::fflush(stderr);
    // At once: nothing at exit would be drawn any more, and the X server frees what the connection held.
    _exit(status);
}

}  // namespace backend
