// What any X client of the program does when its connection opens, or its
// connection or its window goes: why a display cannot be opened, the line a
// lost display is reported with, and which X errors only say that the window
// drawn on is gone. Plain Xlib; the window may be anyone's.
#pragma once

#include <X11/Xlib.h>

#include <cstddef>

namespace x11 {

// Opens the X display DISPLAY names. Null when it cannot be opened, with
// "cannot open display "NAME"" (without "kavort: " or a newline) in `reason`.
Display* open_display(char* reason, size_t size);

// "lost the display: ..." without "kavort: " or a newline, for the X server
// named `name`, after a failure with errno `error` (Xlib reports the server
// closing the connection as EAGAIN, EPIPE, ECONNRESET or no error at all).
void lost_display_reason(const char* name, int error, char* out, size_t size);

// An XIOErrorHandler: "kavort: " and that reason on standard error, the
// standard streams flushed, then _exit(1). Not exit(): what would run at exit
// could only talk to the lost server again.
int end_for_lost_display(Display* display);

// True when `error` is BadWindow or BadDrawable about `window` (not 0): the
// window was destroyed by its owner.
bool error_says_window_gone(const XErrorEvent& error, Window window);

// True when `error`, on `display`, came of `window` (not 0) being destroyed by
// another client: it says so itself, or `window` no longer exists. A request
// in flight when the window went can fail on another resource id (0 or a
// child's were seen), so any error is checked, on a connection of its own:
// an error handler may not talk to the display it was called for.
bool error_after_window_gone(Display* display, const XErrorEvent& error, Window window);

}  // namespace x11
