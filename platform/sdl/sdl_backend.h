// Internal to the SDL2 backend: what its files share. The window and its
// presents, the event pump that feeds the services' key queue, and the
// monotonic time base. The services of the two platform headers are the
// shared ones (platform/services/); this backend answers their hooks
// (services/backend.h): sdl_hooks.cpp, sdl_event_wait.cpp, sdl_clock.cpp,
// sdl_stdio.cpp, sdl_exit.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "services/backend.h"
#include "services/services.h"

union SDL_Event;
struct SDL_SysWMmsg;
struct SDL_Window;

namespace sdl_backend {

using backend::kNever;

// The picture the window shows, and the queue the window's keystrokes go
// into (sdl_events.cpp), both kept by the services.
using services::g_keys;
using services::g_screen;

// Nanoseconds of monotonic time since program start (sdl_clock.cpp).
using backend::elapsed_ns;
// Sleeps until elapsed_ns() >= deadline (no-op when it already is).
void sleep_until(int64_t deadline_ns);

// The window (sdl_window.cpp; its parts are listed in sdl_video.h).
bool video_open();  // false with the reason on standard error, nothing changed
void video_close();
bool video_active();
// False on SDL's drivers that show nothing (dummy, offscreen): no event wakes
// a wait for one there (sdl_video_driver.cpp).
bool video_events_wake();
void video_window_changed();  // resized or moved to another display
void video_toggle_fullscreen();

// Presents (sdl_present.cpp). Shows the screen if it changed (or the
// window asked for a redraw) and the last present is at least one display
// refresh ago.
void video_present_if_due();
// When the next present falls due, or kNever when nothing waits to be shown.
int64_t video_present_deadline();
void video_redraw_needed();  // exposed, restored, resized
// The window once it has shown its first picture; null before, and when closed.
SDL_Window* video_shown_window();

// Compose and dead keys on X11 (sdl_compose.cpp). The first two go around the
// start of SDL's video, so that it opens no input method; compose_idle, before
// each wait, opens the one the environment asks for once the first picture is
// shown. compose_text reads the text of a raw key press into utf8: a finished
// dead key or compose sequence, to be taken now, or a key's text SDL does not
// give, to be taken with the key press SDL reports right after it (and
// dropped if the next event is anything else).
enum class KeyText { kNone, kNow, kWithKeyPress };
void compose_before_video();
void compose_after_video();
void compose_idle();
KeyText compose_text(const SDL_SysWMmsg& message, char* utf8, int size);
void compose_close();

// What the X server says of a key press, read from its raw event
// (sdl_compose.cpp), for the key press SDL reports right after it: what the
// layout calls the key (a core::kSymbol... or its ASCII character), and the
// modifiers held, which SDL's own count of them can get wrong.
struct XKeyPress {
    int32_t symbol;
    bool shift;
    bool ctrl;
    bool alt;  // either Alt key
};
// False for any raw event but the press of a key.
bool x_key_press(const SDL_SysWMmsg& message, XKeyPress& out);

// X11 (sdl_x11.cpp); each does nothing, or answers no, on other drivers.
// Before SDL starts: keeps harmless X errors from ending the process, and
// makes a lost display end it with one line on standard error.
void install_x_error_filter();
// Before SDL starts: makes SDL's first display the X screen DISPLAY names.
void x11_prefer_named_screen();
// Once the window exists: its destruction by another client ends the program
// as a close does.
void watch_x11_window(SDL_Window* window);
// Once that destruction was seen: ends the process with `status` at once,
// without asking SDL for anything more (video_close calls it first, with 0 as
// for a close; exit_process before that, with the status it was given).
void x11_end_if_window_gone(int status);
// True, with the reason written to `reason`, when the X display that DISPLAY
// names cannot be opened.
bool x11_display_unreachable(char* reason, size_t size);

// The program's own picture as the window's icon (sdl_icon.cpp).
void set_window_icon(SDL_Window* window);

// Events (sdl_events.cpp); a closed window ends the process with status 0.
// pump_events handles every waiting event and then presents if due;
// handle_event handles the one it is given and never presents. The services'
// wait, backend::wait_until, is in sdl_event_wait.cpp: it ends at most two
// milliseconds after its deadline.
void pump_events();
void handle_event(const SDL_Event& event);

}  // namespace sdl_backend
