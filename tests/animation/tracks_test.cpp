// The line tracks: stepping and bouncing, the ring's slots and the speed changes.
#include <set>

#include "animation_fixture.h"

namespace {

using TracksTest = AnimationTest;

// A rejected draw uses up a scripted value, so the seven values split among the tracks as 7, 0 |
// 15 | 23, 7, 8 | 3. The final count shows that no further value was drawn.
TEST_F(TracksTest, FirstVariationFromZeroDrawsInTrackOrderAndSkipsZero) {
    // Maximum 63: candidate = (r & 15) - 7 from 0, so r & 15 == 7 gives 0 and is drawn again.
    fake::script_random({7, 0, 15, 23, 7, 8, 3});
    vary_all_increments();
    EXPECT_EQ(tracks.increment[0], -7);  // 7 rejected, then 0
    EXPECT_EQ(tracks.increment[1], 8);   // 15
    EXPECT_EQ(tracks.increment[2], 1);   // 23 and 7 rejected, then 8
    EXPECT_EQ(tracks.increment[3], -4);  // 3
    EXPECT_EQ(fake::count(fake::Call::random15), 7u);
}

TEST_F(TracksTest, FirstVariationOfTheRealSequenceStaysInRange) {
    // Many runs of the real generator, each continuing where the last stopped.
    for (int run = 0; run < 500; ++run) {
        // Only the increments go back to zero; the generator runs on, so the runs see different
        // draws. From zero the candidates span 0 - 7 to 15 - 7, which gives the limits below.
        tracks.increment[0] = tracks.increment[1] = tracks.increment[2] = tracks.increment[3] = 0;
        vary_all_increments();
        for (int16_t inc : tracks.increment) {
            EXPECT_NE(inc, 0);
            EXPECT_GE(inc, -7);
            EXPECT_LE(inc, 8);
        }
    }
}

// One step of a track: its value and increment before, the bound that applies on both sides of
// zero, and both numbers afterwards.
struct StepCase {
    int16_t value, increment, bound;
    int16_t want_value, want_increment;
};

void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.value << " + " << c.increment << " within " << c.bound;
}

class StepTrackTest : public AnimationTest, public ::testing::WithParamInterface<StepCase> {};

// Slot 0 holds the track's current value, and the step also copies the result into the ring at
// head_slot. Slot 37 is zero after the set-up, so a value found there must come from this step.
TEST_P(StepTrackTest, MovesAndMirrorsTheOvershoot) {
    const StepCase c = GetParam();
    tracks.head_slot = 37;
    tracks.history[2][0] = c.value;
    tracks.increment[2] = c.increment;
    step_track(2, c.bound);
    EXPECT_EQ(tracks.history[2][0], c.want_value);
    EXPECT_EQ(tracks.history[2][37], c.want_value);
    EXPECT_EQ(tracks.increment[2], c.want_increment);
    // The other tracks are left alone.
    EXPECT_EQ(tracks.history[1][37], 0);
    EXPECT_EQ(tracks.history[3][37], 0);
}

// An overshoot is folded back and the increment changes sign: 317 + 5 = 322 is 3 past 319, so the
// value becomes 316 and the increment -5. Reaching the bound exactly, as 314 + 5 does, is no
// bounce.
INSTANTIATE_TEST_SUITE_P(Bounces, StepTrackTest,
                         ::testing::Values(StepCase{317, 5, 319, 316, -5}, StepCase{-317, -5, 319, -316, 5},
                                           StepCase{314, 5, 319, 319, 5},  // lands on the bound
                                           StepCase{-314, -5, 319, -319, -5}, StepCase{319, 0, 319, 319, 0},
                                           StepCase{237, 5, 239, 236, -5},  // y bound
                                           StepCase{-239, -1, 239, -238, 1},
                                           StepCase{319, 127, 319, 192, -127},  // largest overshoot
                                           StepCase{-239, -127, 239, -112, 127},
                                           StepCase{10, -3, 239, 7, -3}));

// The ring uses slots 1 to 100, so 100 is added when head minus length is zero or less: 5 - 10 =
// -5 gives 95, and 50 - 50 = 0 gives 100, while 51 - 50 = 1 stays.
TEST_F(TracksTest, TailSlotCountsBackAroundTheRing) {
    struct {
        int16_t head, length, want;
    } const cases[] = {{5, 10, 95},  {60, 50, 10}, {50, 50, 100}, {51, 50, 1},
                       {100, 99, 1}, {1, 99, 2},   {1, 50, 51},   {100, 10, 90}};
    for (const auto& c : cases) {
        tracks.head_slot = c.head;
        tracks.tail_length = c.length;
        compute_tail_slot();
        EXPECT_EQ(tracks.tail_slot, c.want) << "head " << c.head << " length " << c.length;
    }
}

// Advancing and wrapping are separate steps: advance_head_slot may leave 101, which becomes slot 1
// only when wrap_head_slot runs.
TEST_F(TracksTest, HeadSlotWrapsOnlyAbove100) {
    struct {
        int16_t before, after;
    } const cases[] = {{1, 1}, {100, 100}, {101, 1}};
    for (const auto& c : cases) {
        tracks.head_slot = c.before;
        wrap_head_slot();
        EXPECT_EQ(tracks.head_slot, c.after) << c.before;
    }
    tracks.head_slot = 100;
    advance_head_slot();
    EXPECT_EQ(tracks.head_slot, 101);
}

// The start value must lie far enough from zero and from the maximum that no candidate is
// rejected; for maximum 31, the value 10 gives candidates 7 to 14.
struct RangeCase {
    int16_t maximum, value, lowest, highest;  // value + lowest .. value + highest
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << "maximum " << c.maximum; }

class VariationRangeTest : public AnimationTest, public ::testing::WithParamInterface<RangeCase> {};

// Every random value is tried once; each is accepted at once (one draw) and
// together they give exactly the range of the maximum.
TEST_P(VariationRangeTest, CoversExactlyTheRangeOfTheMaximum) {
    const RangeCase c = GetParam();
    tracks.maximum_increment = c.maximum;
    std::set<int> deltas;
    for (int16_t r = 0; r < 256; ++r) {
        // Clears the previous round's script and call count, while the maximum set before the loop
        // has to last through all 256 rounds.
        fake::reset_platform();
        fake::script_random({r});
        const int16_t got = vary_increment(c.value);
        EXPECT_EQ(fake::count(fake::Call::random15), 1u) << "random " << r;
        deltas.insert(got - c.value);
    }
    // Comparing whole sets catches a missing offset as well as one outside the range.
    std::set<int> want;
    for (int d = c.lowest; d <= c.highest; ++d) want.insert(d);
    EXPECT_EQ(deltas, want);
}

INSTANTIATE_TEST_SUITE_P(EachMaximum, VariationRangeTest,
                         ::testing::Values(RangeCase{7, 3, 0, 1}, RangeCase{15, 5, -1, 2},
                                           RangeCase{31, 10, -3, 4}, RangeCase{63, 20, -7, 8},
                                           RangeCase{127, -40, -15, 16}));

// The draws field counts rejected values too. It is needed because the result alone can hide
// clamping: 7 + 1 = 8 clamped to 7 would match the wanted 7, but after one draw instead of three.
struct RejectCase {
    int16_t maximum, value;
    std::vector<int16_t> randoms;
    int16_t want;
    uint64_t draws;
};

void PrintTo(const RejectCase& c, std::ostream* os) {
    *os << "maximum " << c.maximum << " value " << c.value;
}

class RejectionTest : public AnimationTest, public ::testing::WithParamInterface<RejectCase> {};

TEST_P(RejectionTest, OutOfRangeAndZeroAreDrawnAgainNotClamped) {
    const RejectCase& c = GetParam();
    tracks.maximum_increment = c.maximum;
    fake::script_random(c.randoms);
    EXPECT_EQ(vary_increment(c.value), c.want);
    EXPECT_EQ(fake::count(fake::Call::random15), c.draws);
}

// The offset comes from the low bits of the random value, and their number depends on the maximum.
// Under 15 it is (r & 3) - 1, so 5 gives offset 0 and keeps the value 1.
INSTANTIATE_TEST_SUITE_P(Cases, RejectionTest,
                         ::testing::Values(RejectCase{7, 7, {1, 3, 0}, 7, 3},    // 8 twice, then 7
                                           RejectCase{7, -1, {1, 1, 0}, -1, 3},  // 0 twice, then -1
                                           RejectCase{7, 1, {1}, 2, 1},          // a positive one can grow
                                           RejectCase{63, 60, {15, 12, 10}, 63, 3},     // 68, 65, then 63
                                           RejectCase{63, -63, {0, 6, 7}, -63, 3},      // -70, -64, then -63
                                           RejectCase{127, 120, {31, 23, 22}, 127, 3},  // 136, 128, then 127
                                           RejectCase{15, 1, {0, 5}, 1, 2},             // 0, then 1
                                           RejectCase{31, 0, {3, 2}, -1, 2}));          // from 0: 0, then -1

// The presses start from maximum 63. The second one wraps from 127 to 7 and sets the reset flag,
// which stays set through later presses until a variation clears it.
TEST_F(TracksTest, MaximumCyclesAndTheResetActsAtTheNextVariation) {
    const int16_t want_maximum[] = {127, 7, 15, 31, 63, 127, 7};
    const int16_t want_reset[] = {0, 1, 1, 1, 1, 1, 1};
    for (int i = 0; i < 7; ++i) {
        cycle_maximum_increment();
        EXPECT_EQ(tracks.maximum_increment, want_maximum[i]) << "press " << i + 1;
        EXPECT_EQ(tracks.reset_increments_pending, want_reset[i]) << "press " << i + 1;
    }
    EXPECT_TRUE(fake::log().empty());  // the key changes nothing on screen

    // Maximum 7 with the reset pending: every increment becomes 7, and 7 under 7 stays 7.
    tracks.increment[0] = -50;
    tracks.increment[1] = 3;
    tracks.increment[2] = 120;
    tracks.increment[3] = -1;
    // Under maximum 7 a draw adds r & 1, so each 1 makes 8 and costs another draw: the tracks use
    // 1, 0 | 0 | 1, 1, 0 | 0.
    fake::script_random({1, 0, 0, 1, 1, 0, 0});  // 8 is rejected
    vary_all_increments();
    for (int16_t inc : tracks.increment) EXPECT_EQ(inc, 7);
    EXPECT_EQ(tracks.reset_increments_pending, 0);
    EXPECT_EQ(fake::count(fake::Call::random15), 7u);

    // Without a reset the increments vary from where they stand.
    tracks.increment[0] = -2;
    // A reset still pending would start track 0 from 7; without one it goes from -2 to -1.
    fake::script_random({1, 0, 0, 0});
    vary_all_increments();
    EXPECT_EQ(tracks.increment[0], -1);
}

// The reset fixes only the starting value, 7. The offsets use maximum 31, reached by two more
// presses, so they run from -3 to 4. Track 0 ends at 7 - 3 = 4; starting from its old 30 it would
// be 27.
TEST_F(TracksTest, ResetUsesTheMaximumStandingAtTheVariation) {
    for (int i = 0; i < 4; ++i) cycle_maximum_increment();  // 127, 7 (reset), 15, 31
    ASSERT_EQ(tracks.maximum_increment, 31);
    tracks.increment[0] = 30;
    fake::script_random({0, 7, 3, 4});  // 7 + (r & 7) - 3
    vary_all_increments();
    EXPECT_EQ(tracks.increment[0], 4);
    EXPECT_EQ(tracks.increment[1], 11);
    EXPECT_EQ(tracks.increment[2], 7);
    EXPECT_EQ(tracks.increment[3], 8);
}

// The cap keeps the tail slot apart from the head slot: with length 100, head 1 would lead back to
// slot 1 itself. The log is emptied before each call, so the single clear belongs to that call.
TEST_F(TracksTest, TailLengthCapsAt99AndAlwaysClears) {
    struct {
        int16_t n, want;
    } const cases[] = {{10, 10}, {50, 50}, {90, 90}, {99, 99}, {100, 99}, {10, 10}};
    for (const auto& c : cases) {
        fake::clear_log();
        set_tail_length(c.n);
        EXPECT_EQ(tracks.tail_length, c.want) << c.n;
        EXPECT_EQ(fake::trace(), std::vector<std::string>{"clear_screen()"}) << c.n;
    }
}

}  // namespace
