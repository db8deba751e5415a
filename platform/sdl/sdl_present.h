// Presents (sdl_present.cpp): when the window shows the screen, the present
// itself, and the failures of the calls an output makes. The services'
// backend::video_redraw_needed is answered there too.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace sdl_backend {

// Shows the screen if it changed (or the window asked for a redraw) and the
// last present is at least one display refresh ago.
void video_present_if_due();
// When the next present falls due, or kNever when nothing waits to be shown.
int64_t video_present_deadline();
// The window once it has shown its first picture; null before, and when closed.
SDL_Window* video_shown_window();
// The output holds changes it has not shown yet.
bool present_pending();

// After the window opened or changed: the display's refresh rate, and the whole window to be redrawn.
void pacing_window_changed();
// Once the window is shown: the first present falls due at once.
void pacing_present_due_now();

// Failures of the calls an output makes: the first of each call is reported
// once on standard error, and the program goes on.
void present_failed(const char* call, const char* reason);
// For SDL's calls: true when `result` is SDL's 0; otherwise the failure is
// reported with SDL's error, and false.
bool present_call_ok(const char* call, int result);

}  // namespace sdl_backend
