// Waiting in the harness: polling a condition up to a limit, sleeping, and
// the time since a moment.
#pragma once

#include <chrono>
#include <functional>

namespace e2e {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Calls `done` every `interval` until it returns true or `timeout` has passed;
// returns its last answer.
bool wait_until(const std::function<bool()>& done, milliseconds timeout,
                milliseconds interval = milliseconds(10));
void sleep_for(milliseconds d);
double seconds_since(Clock::time_point start);

}  // namespace e2e
