#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "core/clock.h"
#include "core/random.h"

namespace {

using core::ns_until_next_clock_step;
using core::pc_clock_ms;

constexpr int64_t kMs = 1000000;
constexpr int64_t kSecond = 1000 * kMs;
constexpr int64_t kHour = 3600 * kSecond;
constexpr int64_t kDay = 24 * kHour;

TEST(Clock, ReadingsAtKnownTimes) {
    struct Case {
        int64_t elapsed_ns;
        int32_t ms;
    };
    // ticks = floor(ns * 1193182 / 65536e9), hundredths = floor(ticks * 6553600 / 1193182).
    const Case cases[] = {
        {0, 0},
        {54925401, 0},     // just before the first tick (54925401.15 ns)
        {54925402, 50},    // the first tick: 5 hundredths
        {109850803, 100},  // the second: 10
        {164776204, 160},  // the third: 16
        {kSecond, 980},
        {kHour, 3599970},
        {30 * kDay, int32_t(uint32_t(2591999980u))},  // past 2^31 ms it wraps like int32
    };
    for (const Case& c : cases) EXPECT_EQ(pc_clock_ms(c.elapsed_ns), c.ms) << c.elapsed_ns;
}

TEST(Clock, ReadingsStepBy50Or60) {
    std::mt19937_64 rng(5);
    int seen50 = 0, seen60 = 0;
    // Every millisecond of the first minute, and stretches at random times up to a year.
    auto walk = [&](int64_t from, int64_t steps) {
        int32_t last = pc_clock_ms(from);
        for (int64_t i = 1; i <= steps; ++i) {
            const int32_t now = pc_clock_ms(from + i * kMs);
            const uint32_t diff = uint32_t(now) - uint32_t(last);
            ASSERT_TRUE(diff == 0 || diff == 50 || diff == 60) << "diff " << diff << " at " << from + i * kMs;
            seen50 += diff == 50;
            seen60 += diff == 60;
            last = now;
        }
    };
    walk(0, 60000);
    std::uniform_int_distribution<int64_t> when(0, 365 * kDay);
    for (int i = 0; i < 50; ++i) walk(when(rng), 2000);
    EXPECT_GT(seen50, 100);
    EXPECT_GT(seen60, 100);
}

TEST(Clock, WrapsPast2To31MsAndNeverOverflows) {
    // Find the step that crosses 2^31 ms (about 24.9 days) and look at both sides.
    int64_t lo = 24 * kDay, hi = 26 * kDay;
    ASSERT_GT(pc_clock_ms(lo), 0);
    ASSERT_LT(pc_clock_ms(hi), 0);
    while (hi - lo > 1) {
        const int64_t mid = lo + (hi - lo) / 2;
        (pc_clock_ms(mid) > 0 ? lo : hi) = mid;
    }
    const uint32_t before = uint32_t(pc_clock_ms(lo)), after = uint32_t(pc_clock_ms(hi));
    EXPECT_LT(before, 1u << 31);
    EXPECT_GE(after, 1u << 31);
    EXPECT_TRUE(after - before == 50 || after - before == 60);
    // Far into the range of the 64-bit elapsed time the reading is still the
    // exact one, reduced to 32 bits.
    const int64_t max = std::numeric_limits<int64_t>::max();
    const unsigned __int128 ticks = (unsigned __int128)max * 1193182 / ((unsigned __int128)65536 * kSecond);
    const uint64_t ms = uint64_t(ticks * 6553600 / 1193182) * 10;
    EXPECT_EQ(uint32_t(pc_clock_ms(max)), uint32_t(ms));
    EXPECT_GE(ns_until_next_clock_step(max - 1), 1);
}

TEST(Clock, NextStepLandsExactlyOnTheChange) {
    std::mt19937_64 rng(11);
    std::uniform_int_distribution<int64_t> when(0, 400 * kDay);
    for (int i = 0; i < 3000; ++i) {
        const int64_t t = i < 1000 ? int64_t{i} * 7919 * 1000 : when(rng);
        const int64_t wait = ns_until_next_clock_step(t);
        ASSERT_GE(wait, 1);
        ASSERT_LE(wait, 54925402);  // never more than one tick
        EXPECT_EQ(pc_clock_ms(t + wait - 1), pc_clock_ms(t)) << t;
        EXPECT_NE(pc_clock_ms(t + wait), pc_clock_ms(t)) << t;
        // Right at a step the wait is a whole tick, give or take the rounding to ns.
        const int64_t next = ns_until_next_clock_step(t + wait);
        EXPECT_GE(next, 54925401);
        EXPECT_LE(next, 54925402);
    }
    EXPECT_EQ(ns_until_next_clock_step(0), 54925402);
    // Before the start the clock shows 0 until the first tick.
    EXPECT_EQ(pc_clock_ms(-5 * kSecond), 0);
    EXPECT_EQ(ns_until_next_clock_step(-1000), 54925402 + 1000);
}

// The wake of a caller polling the clock: the first nanosecond of the next
// reading, never earlier and never past it, and no wrap at the far end.
TEST(Clock, WakeAtTheNextStepIsTheFirstNsOfANewReading) {
    std::mt19937_64 rng(23);
    std::uniform_int_distribution<int64_t> when(0, 400 * kDay);
    for (int i = 0; i < 2000; ++i) {
        const int64_t t = i < 500 ? int64_t{i} * 104729 : when(rng);
        const int64_t at = core::next_clock_step_at(t);
        ASSERT_GT(at, t);
        EXPECT_EQ(pc_clock_ms(at - 1), pc_clock_ms(t)) << t;
        EXPECT_NE(pc_clock_ms(at), pc_clock_ms(t)) << t;
    }
    EXPECT_EQ(core::next_clock_step_at(-1000), 54925402);  // before the start: the first tick
    const int64_t max = std::numeric_limits<int64_t>::max();
    EXPECT_EQ(core::next_clock_step_at(max - 1), max);
    EXPECT_EQ(core::next_clock_step_at(max), max);
}

TEST(Clock, MillisecondsRoundedUpNeverEndAWaitEarly) {
    const int64_t max = std::numeric_limits<int64_t>::max();
    const struct {
        int64_t ns, ms;
    } cases[] = {
        {std::numeric_limits<int64_t>::min(), 0},
        {-2 * kMs, 0},
        {-1, 0},
        {0, 0},
        {1, 1},
        {kMs - 1, 1},
        {kMs, 1},
        {kMs + 1, 2},
        {55 * kMs - 1, 55},
        {kSecond, 1000},
        {max, max / kMs + 1},  // no overflow on the way
    };
    for (const auto& c : cases) EXPECT_EQ(core::ms_rounded_up(c.ns), c.ms) << c.ns;
}

// Counted in ticks (as the fake platform's PC clock counts them), the readings
// are those of the nanosecond clock at the start of each tick.
TEST(Clock, ReadingAfterWholeTicksIsTheReadingAtThatTicksStart) {
    EXPECT_EQ(core::pc_clock_ms_at_tick(0), 0);
    EXPECT_EQ(core::pc_clock_ms_at_tick(1), 50);
    EXPECT_EQ(core::pc_clock_ms_at_tick(3), 160);
    int64_t t = 0;
    for (uint64_t tick = 0; tick < 5000; ++tick) {
        ASSERT_EQ(core::pc_clock_ms_at_tick(tick), pc_clock_ms(t)) << "tick " << tick;
        t += ns_until_next_clock_step(t);
    }
}

TEST(Random, FirstValuesOfTheFixedSequence) {
    uint32_t state = core::kRandomStart;
    EXPECT_EQ(core::random15_next(state), 41);
    EXPECT_EQ(core::random15_next(state), 18467);
    EXPECT_EQ(core::random15_next(state), 6334);
}

}  // namespace
