// Internal to the window's files: the window and renderer they share, and what
// each of them provides to the others. The rest of the backend sees only the
// video_* functions of sdl_backend.h.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace sdl_backend {

// The window and, when presents go through one, its renderer (sdl_window.cpp).
extern SDL_Window* g_window;
extern SDL_Renderer* g_renderer;  // null: presents write the window surface
// The window at its first size on SDL display `display`.
SDL_Window* create_window(int display);

// Which video driver SDL may use (sdl_video_driver.cpp).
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
// SDL_RENDER_DRIVER (or its hint), when set, is taken as it is (sdl_renderer_choice.cpp).
bool render_driver_named();

// The window and how it presents (sdl_renderer_choice.cpp): a hardware
// renderer when there is one, otherwise no renderer. Sets g_window and g_renderer.
bool create_window_and_renderer(int display);

// Presents through the renderer: a streaming texture of the window's size it
// copies one to one (sdl_present_renderer.cpp). `redraw`: the window lost its contents.
bool renderer_path_open();
void renderer_path_close();
void renderer_path_window_changed();
void present_with_renderer(bool redraw);

// Presents straight into the window surface, or the surface of the
// program's own SDL has none for (sdl_present_surface.cpp).
// `redraw`: the window lost its contents, so all of it is written.
bool surface_path_open();
void surface_path_close();
void present_to_surface(bool redraw);

// The SDL calls of a present that can fail (sdl_present_errors.cpp).
enum PresentCall : int {
    kLockTexture,
    kSetRenderDrawColor,
    kRenderClear,
    kRenderCopy,
    kGetWindowSurface,
    kLockSurface,
    kBlitSurface,
    kUpdateWindowSurfaceRects,
    kPresentCallCount,
};
// True when the call succeeded (SDL's result 0). Otherwise false, and the
// first failure of each call is reported once on standard error.
bool present_call_ok(PresentCall call, int result);

// When presents fall due (sdl_present_pacing.cpp).
// After the window opened or changed: the display's refresh rate, and the whole window to be redrawn.
void pacing_window_changed();
// Once the window is shown: the first present falls due at once.
void pacing_present_due_now();

}  // namespace sdl_backend
