// The window's icon (sdl_icon.cpp).
#pragma once

struct SDL_Window;

namespace sdl_backend {

// The program's own picture as the window's icon.
void set_window_icon(SDL_Window* window);

}  // namespace sdl_backend
