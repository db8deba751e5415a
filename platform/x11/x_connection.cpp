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

}  // namespace x11
