#include "core/clock.h"

namespace core {

namespace {

__extension__ typedef unsigned __int128 u128;

// Hundredths per tick: 100 * 65536 / 1193182, about 5.49.
constexpr uint64_t kHundredthsNum = 100 * kTicksDivisor;

// Whole ticks after elapsed_ns; times before the start count as the start.
uint64_t ticks_at(int64_t elapsed_ns) {
    if (elapsed_ns <= 0) return 0;
    return static_cast<uint64_t>(static_cast<u128>(elapsed_ns) * kPitHz /
                                 (static_cast<u128>(kTicksDivisor) * kNsPerSecond));
}

}  // namespace

int32_t pc_clock_ms_at_tick(uint64_t ticks) {
    const uint64_t hundredths = ticks * kHundredthsNum / kPitHz;
    return static_cast<int32_t>(static_cast<uint32_t>(hundredths * 10));
}

int32_t pc_clock_ms(int64_t elapsed_ns) { return pc_clock_ms_at_tick(ticks_at(elapsed_ns)); }

// Every tick moves the hundredths on by 5 or 6, so the reading changes exactly
// when the next tick begins.
int64_t ns_until_next_clock_step(int64_t elapsed_ns) {
    const u128 next_tick = ticks_at(elapsed_ns) + 1;
    const u128 at = (next_tick * kTicksDivisor * kNsPerSecond + kPitHz - 1) / kPitHz;  // its first ns
    // Before the start the reading stays 0 until the first tick.
    const u128 from = elapsed_ns < 0 ? 0 : static_cast<u128>(elapsed_ns);
    const u128 before_start = elapsed_ns < 0 ? static_cast<u128>(-(elapsed_ns + 1)) + 1 : 0;
    const u128 wait = at - from + before_start;
    return wait > static_cast<u128>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(wait);
}

int64_t next_clock_step_at(int64_t elapsed_ns) {
    int64_t at;
    if (__builtin_add_overflow(elapsed_ns, ns_until_next_clock_step(elapsed_ns), &at)) return INT64_MAX;
    return at;
}

int64_t ms_rounded_up(int64_t ns) {
    if (ns <= 0) return 0;
    return ns / kNsPerMs + (ns % kNsPerMs != 0 ? 1 : 0);
}

}  // namespace core
