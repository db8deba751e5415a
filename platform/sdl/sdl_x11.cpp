// X11 only. A close request that arrives while the event loop waits makes SDL
// send a wake-up message to the window from its second X connection. That
// message can reach the server after the window is gone, and the BadWindow it
// earns would end the process with status 1 when SDL closes that connection on
// the way out. The error is harmless, so it is dropped; every other X error
// goes on to the handler that was there before.
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include "sdl/sdl_backend.h"

namespace {

XErrorHandler g_previous_handler = nullptr;

int filter_x_error(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    return g_previous_handler(display, error);
}

}  // namespace

namespace sdl_backend {

void install_x_error_filter() {
    if (g_previous_handler != nullptr) return;
    // Xlib hands back its default handler when none was set.
    g_previous_handler = XSetErrorHandler(filter_x_error);
}

}  // namespace sdl_backend
