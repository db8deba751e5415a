// The whole program on the fake: start-up, batches, the paced frame wait with
// its keys, and shut-down.
#include <climits>

#include "animation_fixture.h"

namespace {

using fake::Call;

TEST_F(AnimationTest, StartUpShowsTheTitleThenCentresAndShutDownRestoresTheMode) {
    fake::type("\n");
    // Variation from zero: 8 -> 1, 0 -> -7, 15 -> 8, 9 -> 2; batch color 3.
    fake::script_random({8, 0, 15, 9, 3});
    push_key_in_frame(27, 0);
    EXPECT_EQ(fake::run_program(), 0);
    EXPECT_FALSE(fake::exited());

    const auto calls = fake::trace(fake::kActionCalls);
    ASSERT_GT(calls.size(), 20u);
    EXPECT_EQ(calls[0], "set_video_mode(18)=1");
    EXPECT_EQ(calls[1], "clear_screen()");
    for (size_t i = 2; i < 11; ++i) EXPECT_EQ(calls[i].rfind("print_text(", 0), 0u) << calls[i];
    EXPECT_EQ(calls[11], "read_char()=10");
    EXPECT_EQ(calls[12], "clear_screen()");
    EXPECT_EQ(calls[13], "set_logical_origin(320,240)");
    for (size_t i = 14; i < 19; ++i) EXPECT_EQ(calls[i].rfind("random15()=", 0), 0u) << calls[i];

    // The first frame erases the untouched ring slot, a point at the centre, and
    // draws from (track 1, track 2) to (track 0, track 3).
    std::vector<std::string> first_frame;
    add_segment(first_frame, 0, 0, 0, 0, 0);
    add_segment(first_frame, -7, 8, 1, 2, 3);
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 19, calls.begin() + 25), first_frame);

    EXPECT_EQ(calls[calls.size() - 2], "clear_screen()");
    EXPECT_EQ(calls.back(), "set_video_mode(-1)=1");
}

TEST_F(AnimationTest, RefusedModePrintsTheMessageAndExitsWithZero) {
    fake::set_graphics_supported(false);
    fake::type("\n");
    EXPECT_EQ(fake::run_program(), 0);
    EXPECT_TRUE(fake::exited());
    EXPECT_EQ(fake::trace(),
              (std::vector<std::string>{"set_video_mode(18)=0",
                                        "print_text(\"\\n  this program runs on VGA 16 color only\\n\")",
                                        "exit_program(0)"}));
}

TEST_F(AnimationTest, EscEndsTheProgramWhenTheBatchIsOver) {
    struct {
        int esc_frame, frames;
    } const cases[] = {{0, 10}, {3, 10}, {9, 10}, {10, 20}, {25, 30}};
    for (const auto& c : cases) {
        fake::reset();
        fake::set_clock_budget(1'000'000);
        fake::type("\n");
        push_key_in_frame(27, c.esc_frame);
        ASSERT_EQ(fake::run_program(), 0) << "Esc in frame " << c.esc_frame;
        EXPECT_EQ(frame_starts().size(), static_cast<size_t>(c.frames)) << "Esc in frame " << c.esc_frame;
        const auto calls = fake::trace(fake::kActionCalls);
        EXPECT_EQ(calls.back(), "set_video_mode(-1)=1");
    }
}

TEST_F(AnimationTest, SpaceAfterEscStillShowsTheTitle) {
    fake::type("\n\n");
    push_key_in_frame(27, 1);
    push_key_in_frame(' ', 6);
    ASSERT_EQ(fake::run_program(), 0);
    EXPECT_EQ(fake::count(Call::print_text), 18u);
    EXPECT_EQ(fake::count(Call::read_char), 2u);
    EXPECT_EQ(frame_starts().size(), 10u);
}

TEST_F(AnimationTest, WaitingKeysAreAllHandledInOrderWithinTheFrame) {
    fake::type("\n");
    fake::script_random({8, 8, 8, 8, 5});
    fake::push_keys("hv0");
    push_key_in_frame(27, 0);
    ASSERT_EQ(fake::run_program(), 0);

    std::vector<std::string> want;
    add_segment(want, 0, 0, 0, 0, 0);
    add_segment(want, 1, 1, 1, 1, 5);
    for (const char* key : {"104", "118", "48"}) {
        want.push_back(std::string("read_key()=") + key);
        want.push_back("clear_screen()");
    }
    want.push_back("read_key()=27");
    // The next frame draws all four copies; slot 92 of the ring is still zero.
    add_segment(want, 0, 0, 0, 0, 0);
    add_segment(want, 2, 2, 2, 2, 5);
    add_segment(want, 0, 0, 0, 0, 0);
    add_segment(want, -2, 2, -2, 2, 5);
    add_segment(want, 0, 0, 0, 0, 0);
    add_segment(want, 2, -2, 2, -2, 5);
    add_segment(want, 0, 0, 0, 0, 0);
    add_segment(want, -2, -2, -2, -2, 5);
    const auto calls = fake::trace(fake::kActionCalls & ~fake::mask(Call::random15));
    ASSERT_GT(calls.size(), 14 + want.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 14, calls.begin() + 14 + want.size()), want);
    EXPECT_EQ(tracks.tail_length, 10);
}

TEST_F(AnimationTest, TimeIsTestedAgainBeforeEachKey) {
    // The pause of f lasts 100 ms: the frame is over when it returns, and the key
    // behind it waits for the next frame.
    int32_t paused = 0;
    fake::set_clock([&paused](uint64_t n) { return static_cast<int32_t>(n) + paused; });
    fake::type("\n");
    fake::on_read_char_wait([&paused] {
        paused += 100;
        fake::type("\n");
    });
    fake::push_keys("fh");
    fake::push_key(27);
    ASSERT_EQ(fake::run_program(), 0);

    const auto calls = fake::trace(fake::kActionCalls & ~fake::mask(Call::random15));
    size_t f = 0;
    while (f < calls.size() && calls[f] != "read_key()=102") ++f;
    ASSERT_LT(f + 9, calls.size());
    EXPECT_EQ(calls[f + 1], "read_char()=10");
    for (size_t i = f + 2; i < f + 8; ++i)
        EXPECT_EQ(calls[i].rfind("read_", 0), std::string::npos) << calls[i];
    EXPECT_EQ(calls[f + 8], "read_key()=104");
    EXPECT_EQ(calls[f + 9], "clear_screen()");
}

TEST_F(AnimationTest, NoKeyIsReadWhileDrawingUsesUpThePeriod) {
    fake::type("\n");
    fake::push_key(27);
    fake::set_line_cost(3);  // two lines per frame: 6 ms
    // After 10 slow frames (a start and one wait reading each) drawing becomes quick.
    fake::set_clock([](uint64_t n) {
        if (n == 20) fake::set_line_cost(0);
        return static_cast<int32_t>(n);
    });
    ASSERT_EQ(fake::run_program(), 0);
    EXPECT_EQ(fake::count(Call::read_key), 1u);
    EXPECT_EQ(frame_starts().size(), 20u);  // Esc read in the first frame of batch 2

    // The key is read in frame 10, after its two lines; nothing polls the keys before.
    size_t lines = 0;
    for (const fake::Record& r : fake::log()) {
        if (r.call == Call::line_to) ++lines;
        if (r.call == Call::key_pending) {
            EXPECT_EQ(lines, 22u);
            break;
        }
    }
}

TEST_F(AnimationTest, FramesBackToBackWhenDrawingIsSlow) {
    fake::type("\n");
    fake::set_line_cost(5);
    fake::push_key(27);
    fake::set_clock_budget(200);  // the key is never read, so stop the run
    EXPECT_EQ(fake::run_program(), fake::kStopped);
    EXPECT_EQ(fake::count(Call::key_pending), 0u);
    const auto starts = frame_starts();
    ASSERT_GT(starts.size(), 90u);
    // 10 ms of drawing and two readings of 1 ms: the wait ends at its first reading.
    for (size_t i = 1; i < starts.size(); ++i) EXPECT_EQ(starts[i] - starts[i - 1], 12) << i;
}

struct PaceCase {
    const char* name;
    int32_t start, step;   // clock_steps(start, step); step 0: the PC clock, three readings a tick
    int32_t frame_length;  // from one frame start to the next; 0 when it varies
};

void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

class PacingTest : public AnimationTest, public ::testing::WithParamInterface<PaceCase> {};

// A frame's wait ends at its first reading at least 5 ms after the frame start.
TEST_P(PacingTest, FrameEndsAtTheFirstReadingFiveMillisecondsOn) {
    const PaceCase& c = GetParam();
    fake::type("\n");
    if (c.step == 0) {
        fake::clock_pc(3);
    } else {
        fake::clock_steps(c.start, c.step);
    }
    // With readings 5 ms or more apart no key is ever read, so the budget ends every run.
    fake::set_clock_budget(200);
    ASSERT_EQ(fake::run_program(), fake::kStopped);

    // The readings of each frame: its start, then those of its wait.
    std::vector<std::vector<int32_t>> frames;
    const auto& log = fake::log();
    for (size_t i = 0; i + 1 < log.size(); ++i) {
        if (log[i].call != Call::clock_ms) continue;
        if (log[i + 1].call == Call::set_color) frames.emplace_back();
        if (!frames.empty()) frames.back().push_back(log[i].result);
    }
    frames.pop_back();  // the budget cut the last one short
    ASSERT_GE(frames.size(), 10u);
    EXPECT_EQ(frames[0][0], c.step == 0 ? 0 : c.start);
    for (size_t f = 0; f < frames.size(); ++f) {
        const std::vector<int32_t>& r = frames[f];
        ASSERT_GE(r.size(), 2u);
        for (size_t i = 1; i < r.size(); ++i) {
            const int32_t elapsed =
                static_cast<int32_t>(static_cast<uint32_t>(r[i]) - static_cast<uint32_t>(r[0]));
            if (i + 1 < r.size()) {
                EXPECT_LT(elapsed, 5) << "frame " << f << " reading " << i;
            } else {
                EXPECT_GE(elapsed, 5) << "frame " << f;
            }
        }
        if (c.frame_length != 0 && f + 1 < frames.size()) {
            const int32_t length =
                static_cast<int32_t>(static_cast<uint32_t>(frames[f + 1][0]) - static_cast<uint32_t>(r[0]));
            EXPECT_EQ(length, c.frame_length) << "frame " << f;
        }
    }
    if (c.step == 0) {
        // Each frame waits for the next tick of the time of day: steps of 50 or 60 ms.
        for (const auto& r : frames) {
            const int32_t step = r.back() - r[0];
            EXPECT_TRUE(step == 50 || step == 60) << step;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Clocks, PacingTest,
                         ::testing::Values(PaceCase{"OneMs", 0, 1, 6}, PaceCase{"TwoMs", 0, 2, 8},
                                           PaceCase{"ThreeMs", 100, 3, 9}, PaceCase{"FiveMs", 0, 5, 10},
                                           PaceCase{"SevenMs", -50, 7, 14},
                                           // The 32-bit clock wraps inside the first frames.
                                           PaceCase{"AcrossTheWrap", INT32_MAX - 8, 1, 6},
                                           PaceCase{"AcrossTheWrapCoarse", INT32_MAX - 3, 4, 12},
                                           PaceCase{"PcClock", 0, 0, 0}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(AnimationTest, TheBatchColorIsNeverZero) {
    fake::type("\n");
    std::vector<int16_t> randoms{8, 8, 8, 8};
    for (int i = 0; i < 40; ++i) randoms.push_back(static_cast<int16_t>(16 * i));  // all & 15 == 0
    randoms.push_back(16 * 7 + 11);
    fake::script_random(randoms);
    push_key_in_frame(27, 0);
    ASSERT_EQ(fake::run_program(), 0);
    EXPECT_EQ(fake::count(Call::random15), randoms.size());
    const auto colors = fake::calls(fake::mask(Call::set_color));
    ASSERT_EQ(colors.size(), 20u);
    for (size_t i = 0; i < colors.size(); i += 2) {
        EXPECT_EQ(colors[i].args[0], 0);
        EXPECT_EQ(colors[i + 1].args[0], 11);
    }
}

TEST_F(AnimationTest, IncrementsVaryEveryHundredFrames) {
    // Every random value 8: each variation adds 1 to every increment (4 draws) and
    // every batch color is 8 (1 draw).
    struct {
        int esc_frame, batches, variations;
        int16_t increment;
    } const cases[] = {{0, 1, 1, 1}, {95, 10, 1, 1}, {100, 11, 2, 2}, {150, 16, 2, 2}};
    for (const auto& c : cases) {
        fake::reset();
        fake::set_clock_budget(1'000'000);
        fake::type("\n");
        fake::script_random(std::vector<int16_t>(1000, 8));
        push_key_in_frame(27, c.esc_frame);
        ASSERT_EQ(fake::run_program(), 0);
        EXPECT_EQ(fake::count(Call::random15), static_cast<uint64_t>(c.batches + 4 * c.variations))
            << "Esc in frame " << c.esc_frame;
        for (int16_t inc : tracks.increment) EXPECT_EQ(inc, c.increment) << "Esc in frame " << c.esc_frame;
        EXPECT_EQ(tracks.head_slot, (c.batches * 10 - 1) % 100 + 2);
    }
}

}  // namespace
