// Which video driver SDL may use (sdl_video_driver.cpp).
#pragma once

namespace sdl_backend {

// True when the environment variable is set and not empty.
bool env_set(const char* name);
// True when the environment names a display, or SDL_VIDEODRIVER names a driver.
bool display_named();
// Asks SDL only for the kind of display the environment names.
void choose_video_driver();
// True when SDL's video driver is to be Wayland's, by the environment or
// SDL_VIDEODRIVER.
bool wayland_driver_chosen();
// False when SDL fell back to a driver that shows nothing.
bool real_display_driver();
// False on SDL's drivers that show nothing (dummy, offscreen): no event wakes
// a wait for one there.
bool video_events_wake();

}  // namespace sdl_backend
