// The attract mode's schedule and commands, with fixed seeds.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>

#include "saver/saver_attract.h"

namespace {

// Drives saver::Attract on invented nanosecond times: attract_start fixes the seed, the mean
// interval and the starting time, attract_deadline tells when the next command falls due, and
// attract_due hands out its code and moves the deadline on. No clock is read, so a test can jump
// from deadline to deadline through thousands of commands, and a fixed seed gives the same
// statistics on each run.
constexpr int64_t kSecond = 1'000'000'000;

TEST(SaverAttract, NoCommandsWhenTheMeanIsZero) {
    saver::Attract a;
    saver::attract_start(a, 1, 0, 0);
    EXPECT_EQ(saver::attract_deadline(a), INT64_MAX);
    uint8_t code = 0;
    // Asked one nanosecond before INT64_MAX, the latest moment still short of the deadline.
    EXPECT_FALSE(saver::attract_due(a, INT64_MAX - 1, &code));
}

TEST(SaverAttract, IntervalsSpreadAroundTheMean) {
    for (uint64_t seed : {1ull, 42ull, 0xDEADBEEFull}) {
        saver::Attract a;
        saver::attract_start(a, seed, 2 * kSecond, 5 * kSecond);
        int64_t now = 5 * kSecond;
        int64_t shortest = INT64_MAX, longest = 0, total = 0;
        constexpr int kCount = 20000;
        for (int i = 0; i < kCount; ++i) {
            const int64_t due = saver::attract_deadline(a);
            const int64_t interval = due - now;
            shortest = std::min(shortest, interval);
            longest = std::max(longest, interval);
            total += interval;
            uint8_t code = 0;
            // An early call must also leave the schedule alone, or the call at `due` just below
            // would fail.
            ASSERT_FALSE(saver::attract_due(a, due - 1, &code)) << "due early";
            ASSERT_TRUE(saver::attract_due(a, due, &code));
            now = due;
        }
        // An interval lies between half and one and a half times the mean: 1 to 3 s for a mean of
        // 2 s.
        EXPECT_GE(shortest, kSecond);
        EXPECT_LE(longest, 3 * kSecond);
        EXPECT_NEAR(static_cast<double>(total) / kCount, 2.0 * kSecond, 0.02 * kSecond) << seed;
        // Spread over the range, not bunched at one value.
        EXPECT_LT(shortest, 1.05 * kSecond);
        EXPECT_GT(longest, 2.95 * kSecond);
    }
}

TEST(SaverAttract, GivesEveryCommandAndNoOther) {
    saver::Attract a;
    saver::attract_start(a, 7, kSecond, 0);
    std::map<uint8_t, int> seen;
    constexpr int kCount = 50000;
    for (int i = 0; i < kCount; ++i) {
        uint8_t code = 0;
        ASSERT_TRUE(saver::attract_due(a, saver::attract_deadline(a), &code));
        ++seen[code];
    }
    const std::set<uint8_t> allowed = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'h', 'v', 'c', 'i'};
    int digits = 0;
    for (const auto& [code, count] : seen) {
        EXPECT_TRUE(allowed.count(code)) << "code " << int{code};
        if (code >= '0' && code <= '9') digits += count;
    }
    // With the membership check above, equal sizes mean exactly the allowed set was seen. This has
    // to precede the seen[...] lookups below, which insert a zero count for a missing code.
    EXPECT_EQ(seen.size(), allowed.size());
    // Each kind of command (a ribbon length, h, v, c, i) a fifth of the time.
    for (uint8_t kind : {'h', 'v', 'c', 'i'}) EXPECT_NEAR(seen[kind], kCount / 5, kCount / 50) << kind;
    EXPECT_NEAR(digits, kCount / 5, kCount / 50);
    // A tenth of the digits' fifth: 1000 of the 50000 commands for each digit, give or take 250.
    for (char d = '0'; d <= '9'; ++d)
        EXPECT_NEAR(seen[static_cast<uint8_t>(d)], kCount / 50, kCount / 200) << d;
}

TEST(SaverAttract, ALateCallGivesOneCommandAndSchedulesFromNow) {
    saver::Attract a;
    saver::attract_start(a, 3, kSecond, 0);
    uint8_t code = 0;
    const int64_t late = 100 * kSecond;
    ASSERT_TRUE(saver::attract_due(a, late, &code));
    // About a hundred mean intervals have passed by now, yet the missed commands are not made up
    // for.
    EXPECT_FALSE(saver::attract_due(a, late, &code));
    EXPECT_GE(saver::attract_deadline(a), late + kSecond / 2);
}

TEST(SaverAttract, SeedsGiveTheirOwnSequences) {
    auto codes = [](uint64_t seed) {
        saver::Attract a;
        saver::attract_start(a, seed, kSecond, 0);
        std::string s;
        for (int i = 0; i < 40; ++i) {
            uint8_t code = 0;
            saver::attract_due(a, saver::attract_deadline(a), &code);
            s += static_cast<char>(code);
        }
        return s;
    };
    EXPECT_EQ(codes(11), codes(11));
    EXPECT_NE(codes(11), codes(12));
}

}  // namespace
