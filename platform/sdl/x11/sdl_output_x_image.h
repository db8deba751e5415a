// X11 only (sdl_output_x_image.cpp): an XImage of the program's own as the
// output, shared with a local server, for any visual the program can write:
// its puts wait for nothing, where SDL's window surface waits for the server
// every update. And whether the window's visual can show the picture at all.
#pragma once

struct SDL_Window;

namespace sdl_backend {

class Output;

// The output, or null with the reason as SDL's error (and off X).
Output* open_x_image(SDL_Window* window);
// False, with the reason as SDL's error, for an X visual that cannot show the
// sixteen colors; true off X.
bool x11_visual_usable(SDL_Window* window);

}  // namespace sdl_backend
