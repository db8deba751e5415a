// The native backends' time base, on CLOCK_MONOTONIC. This library defines
// the services' backend::elapsed_ns (services/backend.h), counted from
// program start, for every backend that links it.
#pragma once

#include <cstdint>

namespace posix {

// Nanoseconds of CLOCK_MONOTONIC, from an unspecified start.
int64_t monotonic_ns();

// Sleeps until backend::elapsed_ns() >= deadline_ns, through any signal that
// interrupts the sleep; returns at once when it already is. The deadline is
// a real one, never backend::kNever.
void sleep_until(int64_t deadline_ns);

}  // namespace posix
