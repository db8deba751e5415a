/*
 * Both functions count from one reading taken while the program's statics are set up, so a
 * deadline worked out from elapsed_ns() goes to sleep_until unchanged.
 */
#include "posix/clock.h"

#include <time.h>

#include <cerrno>

#include "core/clock.h"
#include "services/backend.h"

namespace {

using core::kNsPerSecond;

const int64_t g_start_ns = posix::monotonic_ns();

}  // namespace

int64_t backend::elapsed_ns() { return posix::monotonic_ns() - g_start_ns; }

namespace posix {

int64_t monotonic_ns() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

void sleep_until(int64_t deadline_ns) {
    const int64_t target = g_start_ns + deadline_ns;
    const timespec at{static_cast<time_t>(target / kNsPerSecond), static_cast<long>(target % kNsPerSecond)};
    // The target is absolute, so sleeping again after a signal does not lengthen the wait.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {}
}

}  // namespace posix
