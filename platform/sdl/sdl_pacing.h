// How often the backend wakes and shows the picture: the waits of the SDL
// backend take their limits from here. The services wake key_pending at the
// clock's next step and keep every wait under a second.
#pragma once

#include <cstdint>

#include "core/clock.h"

namespace sdl_backend {

using core::kNsPerMs;
using core::kNsPerSecond;

// How often the window is looked after while standard input has nothing to give.
inline constexpr int64_t kStdinPollNs = 10 * kNsPerMs;

// Presents are at most one a display refresh; this rate when the display does
// not tell its own.
inline constexpr int64_t kDefaultRefreshHz = 60;

}  // namespace sdl_backend
