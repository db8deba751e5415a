// The blocking wait for the next event, the next present or a deadline. It is
// alone in its file so that the benchmarks' spinning copy of the program can
// link its own instead (bench/spin_wait.cpp).
#include <SDL.h>

#include <algorithm>

#include "sdl/sdl_backend.h"
#include "sdl/sdl_pacing.h"

namespace sdl_backend {

void wait_events_until(int64_t deadline_ns) {
    video_idle();
    const int64_t now = elapsed_ns();
    int64_t wake = std::min(deadline_ns, now + kLongestWaitNs);
    if (!video_active()) {
        sleep_until(wake);
        return;
    }
    wake = std::min(wake, video_present_deadline());
    // On the drivers that show nothing SDL has no wait for events: its wait
    // would look for them every millisecond. No event comes there to wait for.
    if (!video_events_wake()) {
        sleep_until(wake);
        pump_events();
        return;
    }
    // SDL waits in whole milliseconds and counts them from its own tick, the
    // whole milliseconds since it started: a wait rounded up, and one more for
    // the part of a millisecond that tick has dropped, ends at most two
    // milliseconds after the deadline, never before it, in one wake-up. The
    // clock steps every 55 ms, so those milliseconds change no reading.
    const int64_t ms = wake > now ? (wake - now + kNsPerMs - 1) / kNsPerMs + 1 : 0;
    SDL_Event event;
    if (ms > 0 && SDL_WaitEventTimeout(&event, static_cast<int>(ms)) != 0) handle_event(event);
    pump_events();
}

}  // namespace sdl_backend
