// X11 only (sdl_x11.cpp): the filter of SDL's raw X events, and how the
// program ends when its window or its display goes away. Each does nothing,
// or answers no, on other drivers.
#pragma once

#include <cstddef>
#include <cstdint>

struct SDL_SysWMmsg;
struct SDL_Window;

namespace sdl_backend {

// Before SDL starts: keeps harmless X errors from ending the process, and
// makes a lost display end it with one line on standard error.
void install_x_error_filter();
// Before SDL starts: makes SDL's first display the X screen DISPLAY names.
void x11_prefer_named_screen();
// Once the window exists: its destruction by another client ends the program
// as a close does.
void watch_x11_window(SDL_Window* window);
// Once that destruction was seen: ends the process with `status` at once,
// without asking SDL for anything more (backend::video_close calls it first,
// with 0 as for a close; exit_process before that, with the status it was given).
void x11_end_if_window_gone(int status);
// Whether the window's _NET_WM_STATE, size or place changed since the last
// call: the window manager may have granted or ended full screen.
bool x11_take_state_change();
// True, with the reason written to `reason`, when the X display that DISPLAY
// names cannot be opened. It opens a connection of its own: called only once
// SDL's video failed to start.
bool x11_display_unreachable(char* reason, size_t size);

// What the X server says of a key press, read from its raw event, for the key
// press SDL reports right after it: what the layout calls the key (a
// core::kSymbol... or its ASCII character), and the modifiers held, which
// SDL's own count of them can get wrong.
struct XKeyPress {
    int32_t symbol;
    bool shift;
    bool ctrl;
    bool alt;  // either Alt key
};
// False for any raw event but the press of a key.
bool x_key_press(const SDL_SysWMmsg& message, XKeyPress& out);

}  // namespace sdl_backend
