// Internal to the SDL2 backend: what its files share. The one screen, the
// window and its presents, the event pump and the key queue it feeds, and the
// monotonic time base. Each service of the two platform headers has a file of
// its own: sdl_display.cpp, sdl_keys.cpp, sdl_stdin.cpp, sdl_clock.cpp,
// sdl_random.cpp, sdl_exit.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/keyboard.h"
#include "core/output.h"
#include "core/screen.h"

union SDL_Event;
struct SDL_SysWMmsg;
struct SDL_Window;

namespace sdl_backend {

inline constexpr int64_t kNever = INT64_MAX;

// The picture. Everything draws here; the window only shows it (sdl_display.cpp).
extern core::Screen g_screen;
// Keystrokes from the window, in the order they were typed (sdl_events.cpp).
extern core::KeyQueue g_keys;

// Nanoseconds of monotonic time since program start (sdl_clock.cpp).
int64_t elapsed_ns();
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

// Presents (sdl_present_pacing.cpp). Shows the screen if it changed (or the
// window asked for a redraw) and the last present is at least one display
// refresh ago.
void video_present_if_due();
// When the next present falls due, or kNever when nothing waits to be shown.
int64_t video_present_deadline();
void video_redraw_needed();  // exposed, restored, resized
// Work put off until the first picture is shown, done when the program is
// about to wait.
void video_idle();

// Compose and dead keys on X11, set up once the first picture is shown
// (sdl_compose.cpp). The first two go around the start of SDL's video; the
// input method opens in compose_open. compose_text reads the text of a raw
// key press into utf8: a finished dead key or compose sequence, to be taken
// now, or a key's text SDL does not give, to be taken with the key press SDL
// reports right after it (and dropped if the next event is anything else).
enum class KeyText { kNone, kNow, kWithKeyPress };
void compose_before_video();
void compose_after_video();
void compose_open(SDL_Window* window);
KeyText compose_text(const SDL_SysWMmsg& message, char* utf8, int size);
// Whether the X events' filter (sdl_x11.cpp) queues this raw event: a key
// press whose text SDL does not give (a finished character among them).
bool compose_keeps(const SDL_SysWMmsg& message);
void compose_close();

// X11 (sdl_x11.cpp); each does nothing, or answers no, on other drivers.
// Before SDL starts: keeps harmless X errors from ending the process, and
// makes a lost display end it with one line on standard error.
void install_x_error_filter();
// Before SDL starts: makes SDL's first display the X screen DISPLAY names.
void x11_prefer_named_screen();
// Once the window exists: its destruction by another client ends the program
// as a close does.
void watch_x11_window(SDL_Window* window);
// Once that destruction was seen: ends the process with status 0 at once,
// without asking SDL for anything more (video_close calls it first).
void x11_end_if_window_gone();
// True, with the reason written to `reason`, when the X display that DISPLAY
// names cannot be opened.
bool x11_display_unreachable(char* reason, size_t size);

// A window surface of the program's own for visuals SDL cannot write
// (sdl_x11_surface.cpp). x11_visual_usable answers no, with the reason as
// SDL's error, for a visual that cannot show the sixteen colors; yes off X.
bool x11_visual_usable(SDL_Window* window);
bool x11_own_surface_open(SDL_Window* window);
bool x11_own_surface_active();
// The surface's pixels at the window's current size.
bool x11_own_surface_pixels(core::OutputPixels& out);
void x11_own_surface_update(const core::Rect* rects, int count);
void x11_own_surface_close();

// Wayland only (sdl_wayland.cpp): the window's surface given shared-memory
// buffers of the program's own, as SDL gives it no window surface.
bool wayland_surface_open(SDL_Window* window);
bool wayland_surface_active();
// The picture's copy at the window's size in pixels, for the presenter.
bool wayland_surface_pixels(core::OutputPixels& out);
// Shows the rectangles of the copy that changed.
void wayland_surface_update(const core::Rect* rects, int count);
void wayland_surface_close();

// The program's own picture as the window's icon (sdl_icon.cpp).
void set_window_icon(SDL_Window* window);

// Events (sdl_events.cpp). Both handle every waiting event and then present
// if due; a closed window ends the process with status 0.
void pump_events();
void handle_event(const SDL_Event& event);
// Blocks until an event arrives or elapsed_ns() reaches deadline_ns (or at
// most two milliseconds later), whichever is first, waking earlier when a present
// falls due (sdl_event_wait.cpp).
void wait_events_until(int64_t deadline_ns);

}  // namespace sdl_backend
