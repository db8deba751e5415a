// The monotonic time base: nanoseconds since program start, and sleeps on it.
#include <time.h>

#include <cerrno>

#include "sdl/sdl_backend.h"
#include "sdl/sdl_clock.h"
#include "sdl/sdl_pacing.h"

namespace {

int64_t monotonic_ns() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * sdl_backend::kNsPerSecond + now.tv_nsec;
}

const int64_t g_start_ns = monotonic_ns();

}  // namespace

int64_t backend::elapsed_ns() { return monotonic_ns() - g_start_ns; }

namespace sdl_backend {

void sleep_until(int64_t deadline_ns) {
    // Deadlines count from program start, but the kernel wants the clock's own reading.
    const int64_t target = g_start_ns + deadline_ns;
    // A target of 2,500,000,000 ns becomes 2 s and 500,000,000 ns.
    const timespec at{static_cast<time_t>(target / kNsPerSecond), static_cast<long>(target % kNsPerSecond)};
    // The wake-up time is absolute, so a sleep cut short by a signal resumes without lengthening.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {}
}

}  // namespace sdl_backend
