// The window and the output its picture goes to, both made and closed in
// sdl_window.cpp (backend::video_open, video_close, video_active); the
// output is chosen once, when the window is made (sdl_output_choice.h).
#pragma once

#include <cstdint>

struct SDL_Window;

namespace sdl_backend {

class Output;

extern SDL_Window* g_window;
extern Output* g_output;

void video_window_changed();  // resized or moved to another display
void video_toggle_fullscreen();

// Full screen: the screen saver is held off and the pointer hidden, shown
// again while it moves and hidden after it rests, for as long as the window
// really is in full screen, whoever asked for it or ended it.
void video_follow_fullscreen();
void video_pointer_moved();
// When the resting pointer is to be hidden, kNever when nothing waits.
int64_t video_pointer_deadline();
// Hides a pointer that has rested until its deadline.
void video_pointer_rest(int64_t now_ns);

}  // namespace sdl_backend
