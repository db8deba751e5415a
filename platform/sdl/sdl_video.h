// Internal to the window's files: the window and its output they share, and
// what each of them provides to the others. The rest of the backend sees only
// the video_* functions of sdl_backend.h.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace sdl_backend {

class Output;

// The window and the output its picture goes to, both made and closed in
// sdl_window.cpp; the output is chosen once, when the window is made (sdl_output.h).
extern SDL_Window* g_window;
extern Output* g_output;

// Which video driver SDL may use (sdl_video_driver.cpp).
// True when the environment variable is set and not empty.
bool env_set(const char* name);
// True when the environment names a display, or SDL_VIDEODRIVER names a driver.
bool display_named();
// Asks SDL only for the kind of display the environment names.
void choose_video_driver();
// False when SDL fell back to a driver that shows nothing.
bool real_display_driver();

// Whether hardware rendering is there to be had (sdl_gpu_probe.cpp): whether
// OpenGL runs on hardware, asked of a child process. Start it before SDL's
// video, when no renderer is named; the answer is false without a GPU device,
// and once read, until the probe is started again.
void gl_probe_start();
bool gl_probe_hardware();
// True for an accelerated renderer that is not OpenGL on a software rasterizer.
bool renderer_is_hardware(SDL_Renderer* renderer);

// False, with the reason as SDL's error, for an X visual that cannot show the
// sixteen colors; true off X (sdl_output_x_image.cpp).
bool x11_visual_usable(SDL_Window* window);

// The output holds changes it has not shown yet (sdl_present.cpp).
bool present_pending();

// When presents fall due (sdl_present.cpp).
// After the window opened or changed: the display's refresh rate, and the whole window to be redrawn.
void pacing_window_changed();
// Once the window is shown: the first present falls due at once.
void pacing_present_due_now();

}  // namespace sdl_backend
