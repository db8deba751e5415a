// The services' hooks that the window's and the events' own functions answer.
#include "sdl/sdl_backend.h"

namespace backend {

bool video_open() { return sdl_backend::video_open(); }
void video_close() { sdl_backend::video_close(); }
bool video_active() { return sdl_backend::video_active(); }
void video_redraw_needed() { sdl_backend::video_redraw_needed(); }
void pump_events() { sdl_backend::pump_events(); }

}  // namespace backend
