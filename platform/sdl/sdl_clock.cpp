// The clock: monotonic time since program start, read as the PC's time of day.
#include <time.h>

#include <cerrno>

#include "core/clock.h"
#include "input.h"
#include "sdl/sdl_backend.h"
#include "sdl/sdl_pacing.h"

namespace {

int64_t monotonic_ns() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * sdl_backend::kNsPerSecond + now.tv_nsec;
}

const int64_t g_start_ns = monotonic_ns();

}  // namespace

namespace sdl_backend {

int64_t elapsed_ns() { return monotonic_ns() - g_start_ns; }

void sleep_until(int64_t deadline_ns) {
    const int64_t target = g_start_ns + deadline_ns;
    const timespec at{static_cast<time_t>(target / kNsPerSecond), static_cast<long>(target % kNsPerSecond)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {}
}

}  // namespace sdl_backend

int32_t clock_ms() { return core::pc_clock_ms(sdl_backend::elapsed_ns()); }
