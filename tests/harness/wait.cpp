/*
 * Polls against a steady clock and tests the condition before the deadline, so even a zero timeout
 * asks once and each sleep is followed by another check.
 */
#include "wait.h"

#include <thread>

namespace e2e {

bool wait_until(const std::function<bool()>& done, milliseconds timeout, milliseconds interval) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (done()) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(interval);
    }
}

void sleep_for(milliseconds d) { std::this_thread::sleep_for(d); }

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace e2e
