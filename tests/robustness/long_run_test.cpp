// Long runs of the whole program on the scripted fake platform: millions of
// frames with every key command coming back again and again, and clocks that
// wrap round their 32-bit range while the animation runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "animation_invariants.h"
#include "core/clock.h"
#include "fake_platform.h"

namespace {

// With a clock that moves 1 ms per reading a frame reads it six times: its
// start, then until 5 ms have passed.
constexpr uint64_t kReadingsPerFrame = 6;

struct RunState {
    invariants::Watch watch;
    const char* broken = nullptr;
    uint64_t broken_at = 0;
    std::vector<int32_t> frame_apart;  // filled when keep_frames is set
    bool keep_frames = false;
    int32_t (*base)(uint64_t n) = nullptr;
};

RunState* run = nullptr;

int32_t checked_reading(uint64_t n) {
    if (!run->broken) {
        run->broken = invariants::at_reading(run->watch);
        run->broken_at = n;
    } else {
        fake::clear_log();
    }
    if (run->keep_frames && run->watch.new_frame) run->frame_apart.push_back(run->watch.frame_apart);
    return run->base(n);
}

int32_t one_ms_steps(uint64_t n) { return static_cast<int32_t>(n); }

// Every command, Space and f included (standard input is empty, so they return
// at once), and codes that are no command.
constexpr char kCommands[] = "ihvc0123456789 fHVCIF\r\x01\x00\x48";

// Schedules one of the commands every `every` frames up to `frames`, then Esc.
void schedule_keys(uint64_t frames, uint64_t every) {
    size_t next = 0;
    for (uint64_t f = every; f < frames; f += every) {
        fake::push_key_at_call(static_cast<unsigned char>(kCommands[next]), f * kReadingsPerFrame + 2);
        next = (next + 1) % (sizeof kCommands - 1);
    }
    fake::push_key_at_call(27, frames * kReadingsPerFrame);
}

class LongRun : public ::testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        state_.base = one_ms_steps;
        run = &state_;
        fake::set_clock(checked_reading);
    }
    void TearDown() override { run = nullptr; }

    // Runs the program, which must end through Esc with no invariant broken.
    void run_program(uint64_t budget_readings) {
        fake::set_clock_budget(budget_readings);
        fake::type("\n");
        const int status = fake::run_program();
        EXPECT_NE(status, fake::kStopped) << "the program did not end after Esc";
        if (!state_.broken) state_.broken = invariants::at_end(state_.watch);
        EXPECT_FALSE(state_.broken) << "at reading " << state_.broken_at << ": " << state_.broken;
    }

    RunState state_;
};

TEST_F(LongRun, TenMillionFramesKeepEveryInvariant) {
    constexpr uint64_t kFrames = 10'000'000;
    fake::set_drawing(fake::Drawing::end_points);
    schedule_keys(kFrames, 997);  // prime, so commands meet every phase of the 100-frame lap
    run_program(kFrames * kReadingsPerFrame + 1000);
    EXPECT_GE(state_.watch.frames, kFrames);
    EXPECT_EQ(fake::count(fake::Call::read_key), kFrames / 997 + 1) << "a scheduled key was not read";
}

// The clock starts 3 s before 2^31 ms and runs on through the wrap: the frames
// keep their period across it, and keys are still read there.
int32_t steps_near_wrap(uint64_t n) {
    return static_cast<int32_t>((uint32_t{1} << 31) - 3000 + static_cast<uint32_t>(n));
}

// The PC's time of day read through the platform's own conversion, 1 ms of
// elapsed time per reading, starting 3 s before the reading passes 2^31 ms.
int32_t pc_near_wrap(uint64_t n) {
    constexpr int64_t kStartNs = ((int64_t{1} << 31) - 3000) * 1'000'000;
    return core::pc_clock_ms(kStartNs + static_cast<int64_t>(n) * 1'000'000);
}

TEST_F(LongRun, FramesKeepTheirPeriodAcrossTheClockWrap) {
    const struct {
        const char* name;
        int32_t (*base)(uint64_t);
        int32_t shortest, longest;  // apart of two frame starts, ms
    } clocks[] = {
        // 5 ms of wait after the start reading, then the next frame's reading.
        {"1 ms steps", steps_near_wrap, 6, 6},
        // A frame lasts one tick of the time of day: 50 or 60 ms.
        {"PC ticks", pc_near_wrap, 50, 60},
    };
    for (const auto& c : clocks) {
        SCOPED_TRACE(c.name);
        fake::reset();
        state_ = RunState{};
        state_.base = c.base;
        state_.keep_frames = true;
        fake::set_clock(checked_reading);
        // 24 s of clock time: the wrap comes an eighth of the way in.
        const uint64_t readings = 24'000;
        for (uint64_t at = 500; at < readings; at += 500) fake::push_key_at_call('i', at);
        fake::push_key_at_call(27, readings);
        run_program(readings + 5000);

        ASSERT_GT(state_.frame_apart.size(), 100u);
        for (size_t i = 0; i < state_.frame_apart.size(); ++i) {
            ASSERT_GE(state_.frame_apart[i], c.shortest) << "frame " << i;
            ASSERT_LE(state_.frame_apart[i], c.longest) << "frame " << i;
        }
        EXPECT_EQ(fake::count(fake::Call::read_key), readings / 500) << "keys lost around the wrap";
        EXPECT_LT(fake::now(), 0) << "the clock did not wrap during the run";
    }
}

}  // namespace
