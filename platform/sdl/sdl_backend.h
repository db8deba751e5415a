// Internal to the SDL2 backend: what its files share. The one screen, the
// window and its presents, the event pump and the key queue it feeds, and the
// monotonic time base. Each service of the two platform headers has a file of
// its own: sdl_display.cpp, sdl_keys.cpp, sdl_stdin.cpp, sdl_clock.cpp,
// sdl_random.cpp, sdl_exit.cpp.
#pragma once

#include <cstdint>

#include "core/keyboard.h"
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
void compose_close();

// Keeps a harmless X error of SDL's shutdown from ending the process (sdl_x11.cpp).
void install_x_error_filter();

// Events (sdl_events.cpp). Both handle every waiting event and then present
// if due; a closed window ends the process with status 0.
void pump_events();
void handle_event(const SDL_Event& event);
// Blocks until an event arrives or elapsed_ns() reaches deadline_ns (or at
// most two milliseconds later), whichever is first, waking earlier when a present
// falls due (sdl_event_wait.cpp).
void wait_events_until(int64_t deadline_ns);

}  // namespace sdl_backend
