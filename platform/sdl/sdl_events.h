// Events (sdl_events.cpp); a closed window ends the process with status 0.
// backend::pump_events handles every waiting event and then presents if due;
// handle_event handles the one it is given and never presents. The services'
// wait, backend::wait_until, is in sdl_event_wait.cpp: it ends at most two
// milliseconds after its deadline.
#pragma once

union SDL_Event;

namespace sdl_backend {

void handle_event(const SDL_Event& event);

}  // namespace sdl_backend
