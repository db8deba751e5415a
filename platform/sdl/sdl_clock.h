// The monotonic time base's sleep; backend::elapsed_ns is its reading.
#pragma once

#include <cstdint>

namespace sdl_backend {

// Sleeps until elapsed_ns() >= deadline (no-op when it already is).
void sleep_until(int64_t deadline_ns);

}  // namespace sdl_backend
