// The services' wait: blocks for the next event, the next present or a
// deadline. It is alone in its file so that the benchmarks' spinning copy of
// the program can link its own instead (bench/spin_wait.cpp).
#include <SDL.h>

#include <algorithm>

#include "core/clock.h"
#include "posix/clock.h"
#include "sdl/sdl_backend.h"
#include "sdl/sdl_events.h"
#include "sdl/sdl_present.h"
#include "sdl/sdl_video_driver.h"
#include "sdl/sdl_window.h"
#include "sdl/x11/sdl_compose.h"

namespace backend {

void wait_until(int64_t deadline_ns) {
    sdl_backend::compose_idle();
    const int64_t now = elapsed_ns();
    if (!video_active()) {
        posix::sleep_until(deadline_ns);
        return;
    }
    const int64_t wake =
        std::min({deadline_ns, sdl_backend::video_present_deadline(), sdl_backend::video_pointer_deadline()});
    // On the drivers that show nothing SDL has no wait for events: its wait
    // would look for them every millisecond. No event comes there to wait for.
    if (!sdl_backend::video_events_wake()) {
        posix::sleep_until(wake);
        pump_events();
        return;
    }
    // SDL waits in whole milliseconds and counts them from its own tick, the
    // whole milliseconds since it started: a wait rounded up, and one more for
    // the part of a millisecond that tick has dropped, ends at most two
    // milliseconds after the deadline, never before it, in one wake-up. The
    // clock steps every 55 ms, so those milliseconds change no reading.
    const int64_t ms = wake > now ? core::ms_rounded_up(wake - now) + 1 : 0;
    SDL_Event event;
    if (ms > 0 && SDL_WaitEventTimeout(&event, static_cast<int>(ms)) != 0) sdl_backend::handle_event(event);
    pump_events();
}

}  // namespace backend
