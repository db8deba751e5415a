// How often the backend wakes and shows the picture: every wait of the SDL
// backend takes its limits from here.
#pragma once

#include <cstdint>

#include "core/clock.h"

namespace sdl_backend {

inline constexpr int64_t kNsPerMs = 1'000'000;
inline constexpr int64_t kNsPerSecond = 1'000'000'000;

// key_pending with no key waiting sleeps until the clock's next step (about
// 55 ms at most) or the next event: to a caller that polls it together with
// clock_ms, that looks the same as spinning.
inline int64_t key_pending_wake(int64_t now_ns) { return now_ns + core::ns_until_next_clock_step(now_ns); }

// No wait lasts longer than this, so a caller with nothing to wait for still
// comes back to look again.
inline constexpr int64_t kLongestWaitNs = kNsPerSecond;

// How often the window is looked after while standard input has nothing to give.
inline constexpr int64_t kStdinPollNs = 10 * kNsPerMs;

// Presents are at most one a display refresh; this rate when the display does
// not tell its own.
inline constexpr int64_t kDefaultRefreshHz = 60;

}  // namespace sdl_backend
