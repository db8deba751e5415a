/*
 * Opens the X display and, once a connection or window is gone, turns the failure into a message
 * or a yes/no answer. The I/O error handler takes its line from lost_display_reason and ends the
 * process. The window check first reads the error itself, then asks the server over a second
 * connection, sharing one flag with a temporary error handler.
 */
#include "x11/x_connection.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace x11 {

Display* open_display(char* reason, size_t size) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) std::snprintf(reason, size, "cannot open display \"%s\"", XDisplayName(nullptr));
    return display;
}

void lost_display_reason(const char* name, int error, char* out, size_t size) {
    if (error == 0 || error == EAGAIN || error == EPIPE || error == ECONNRESET) {
        std::snprintf(out, size, "lost the display: the X server \"%s\" closed the connection", name);
    } else {
        std::snprintf(out, size, "lost the display: the connection to the X server \"%s\" failed: %s", name,
                      std::strerror(error));
    }
}

int end_for_lost_display(Display* display) {
    // Read before any other call, since the library calls below may overwrite errno.
    const int error = errno;
    char reason[512];
    lost_display_reason(DisplayString(display), error, reason, sizeof reason);
    std::fprintf(stderr, "kavort: %s\n", reason);
    std::fflush(stderr);
    std::fflush(stdout);
    _exit(1);
}

bool error_says_window_gone(const XErrorEvent& error, Window window) {
    return window != 0 && error.resourceid == window &&
           (error.error_code == BadWindow || error.error_code == BadDrawable);
}

namespace {

bool g_probe_failed = false;

int note_probe_error(Display*, XErrorEvent*) {
    g_probe_failed = true;
    return 0;
}

}  // namespace

bool error_after_window_gone(Display* display, const XErrorEvent& error, Window window) {
    if (window == 0) return false;
    if (error_says_window_gone(error, window)) return true;
    Display* probe = XOpenDisplay(DisplayString(display));
    // Without a second connection nothing can be checked, so the error counts as not caused by the
    // window.
    if (probe == nullptr) return false;
    // The handler is the process's: the probe's own errors come to this one meanwhile.
    const XErrorHandler previous = XSetErrorHandler(note_probe_error);
    g_probe_failed = false;
    XWindowAttributes attributes;
    const bool found = XGetWindowAttributes(probe, window, &attributes) != 0;
    // Waits until the server has handled every request, so a late error reaches the temporary
    // handler and not the restored one.
    XSync(probe, False);
    const bool gone = !found || g_probe_failed;
    XSetErrorHandler(previous);
    XCloseDisplay(probe);
    return gone;
}

}  // namespace x11
