// Internal to the window's files: what the desktop around the window tells
// and asks of it. The frame a window manager puts around the window, the
// checks of a Wayland display before SDL is handed it, and what full screen
// changes besides the window's size: the screen saver and the pointer.
#pragma once

#include <cstddef>
#include <cstdint>

struct SDL_Window;

namespace sdl_backend {

// The room a window manager's frame takes on each side of the window, in pixels.
struct Frame {
    int left = 0, right = 0, top = 0, bottom = 0;
};

// X11 only (sdl_x11_desktop.cpp), once SDL's video runs: the frame the window
// manager will put around a new window, as it answers a request for its frame
// extents. All zero, and true, with no window manager to frame it; false when
// one is there but does not say (nor on other drivers).
bool x11_frame_extents(Frame& frame);
// Lets the X screen saver run again after full screen suspended it.
void x11_screen_saver_resume(SDL_Window* window);
// Whether the window's full screen, which SDL's flags say was asked for, is
// really there: the window manager's _NET_WM_STATE holds it and the window
// covers its display (one that has gone away leaves the state behind on a
// window at its old size, and with none nobody grants it). True off X11.
bool x11_fullscreen_granted(SDL_Window* window);
// Whether the window's _NET_WM_STATE, size or place changed since the last call (sdl_x11.cpp).
bool x11_take_state_change();

// Wayland only (sdl_wayland_display.cpp).
// True when the environment names a Wayland display (WAYLAND_DISPLAY, or a
// connection handed over in WAYLAND_SOCKET).
bool wayland_display_named();
// True when SDL's video driver is to be Wayland's, by the environment or
// SDL_VIDEODRIVER (sdl_video_driver.cpp).
bool wayland_driver_chosen();
// Before SDL starts on Wayland: false, with the reason written to `reason`,
// when the display cannot be reached or its compositor lacks what SDL's
// Wayland driver needs to start (SDL crashes without a seat).
bool wayland_display_usable(char* reason, size_t size);
// Ends the program with status 1 and one line on standard error when the
// connection to the compositor has failed; does nothing otherwise.
void wayland_exit_if_lost();

// Full screen (sdl_window.cpp): the screen saver is held off and the pointer
// hidden, shown again while it moves and hidden after it rests, for as long as
// the window really is in full screen, whoever asked for it or ended it.
void video_follow_fullscreen();
void video_pointer_moved();
// When the resting pointer is to be hidden, kNever when nothing waits.
int64_t video_pointer_deadline();
// Hides a pointer that has rested until its deadline.
void video_pointer_rest(int64_t now_ns);

}  // namespace sdl_backend
