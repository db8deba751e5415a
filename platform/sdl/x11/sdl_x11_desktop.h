// X11 only (sdl_x11_desktop.cpp): what the X desktop around the window tells
// and asks of it: the frame a window manager puts around the window, and the
// X screen saver after full screen.
#pragma once

struct SDL_Window;

namespace sdl_backend {

// The room a window manager's frame takes on each side of the window, in pixels.
struct Frame {
    int left = 0, right = 0, top = 0, bottom = 0;
};

// While the window is hidden: the frame the window manager will put around it
// once shown, as it answers a request for its frame extents. All zero, and
// true, with no window manager to frame it; false when one is there but does
// not say (nor on other drivers).
bool x11_frame_extents(SDL_Window* window, Frame& frame);
// Moves and sizes the hidden window on the X server ahead of SDL, and waits
// (at most as long as SDL would) until the server, or the window manager it
// hands the request to, has done it: SDL_SetWindowSize and
// SDL_SetWindowPosition, which sleep until they see the window change, then
// find it done. Nothing on other drivers.
void x11_place_hidden_window(SDL_Window* window, int x, int y, int width, int height);
// Lets the X screen saver run again after full screen suspended it.
void x11_screen_saver_resume(SDL_Window* window);
// Whether the window's full screen, which SDL's flags say was asked for, is
// really there: the window manager's _NET_WM_STATE holds it and the window
// covers its display (one that has gone away leaves the state behind on a
// window at its old size, and with none nobody grants it). True off X11.
bool x11_fullscreen_granted(SDL_Window* window);

}  // namespace sdl_backend
