// The PC's time of day: 1193182 / 65536 ticks a second, read as hundredths.
#pragma once

#include <cstdint>

namespace core {

inline constexpr int64_t kPitHz = 1193182;
inline constexpr int64_t kTicksDivisor = 65536;
// Ticks a second (about 18.2): a frame of the animation lasts one tick.
inline constexpr double kTicksPerSecond = static_cast<double>(kPitHz) / kTicksDivisor;

// Milliseconds shown after elapsed_ns of monotonic time: ticks, then hundredths,
// then ms, so successive readings differ by 0, 50 or 60. Wraps like int32.
int32_t pc_clock_ms(int64_t elapsed_ns);
// Milliseconds shown once `ticks` whole ticks have passed. Wraps like int32.
int32_t pc_clock_ms_at_tick(uint64_t ticks);
// Nanoseconds from elapsed_ns until pc_clock_ms shows a new value (at least 1).
int64_t ns_until_next_clock_step(int64_t elapsed_ns);

}  // namespace core
