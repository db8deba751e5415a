// The PC's time of day: 1193182 / 65536 ticks a second, read as hundredths.
#pragma once

#include <cstdint>

namespace core {

// The units of monotonic time and of the waits counted in it.
inline constexpr int64_t kNsPerMs = 1'000'000;
inline constexpr int64_t kNsPerSecond = 1'000'000'000;

inline constexpr int64_t kPitHz = 1193182;
inline constexpr int64_t kTicksDivisor = 65536;
// Ticks a second (about 18.2) and the length of one in seconds: a frame of the
// animation lasts one tick.
inline constexpr double kTicksPerSecond = static_cast<double>(kPitHz) / kTicksDivisor;
inline constexpr double kTickSeconds = 1.0 / kTicksPerSecond;

// Milliseconds shown after elapsed_ns of monotonic time: ticks, then hundredths,
// then ms, so successive readings differ by 0, 50 or 60. Wraps like int32.
int32_t pc_clock_ms(int64_t elapsed_ns);
// Milliseconds shown once `ticks` whole ticks have passed. Wraps like int32.
int32_t pc_clock_ms_at_tick(uint64_t ticks);
// Nanoseconds from elapsed_ns until pc_clock_ms shows a new value (at least 1).
int64_t ns_until_next_clock_step(int64_t elapsed_ns);
// The elapsed_ns at which pc_clock_ms next shows a new value: the time to wake
// a caller that polls the clock. INT64_MAX when that lies beyond it.
int64_t next_clock_step_at(int64_t elapsed_ns);

// Whole milliseconds of at least ns nanoseconds, for a wait counted in
// milliseconds that must not end early; 0 for ns <= 0.
int64_t ms_rounded_up(int64_t ns);

}  // namespace core
