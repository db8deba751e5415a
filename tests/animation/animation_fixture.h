// Shared set-up of the animation tests: the fake platform and the animation's
// records back at their start before every test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fake_platform.h"

class AnimationTest : public ::testing::Test {
protected:
    // A run that never ends stops with fake::kStopped instead of hanging the suite.
    void SetUp() override {
        fake::reset();
        fake::set_clock_budget(2'000'000);
    }
};

// With the default clock (1 ms per reading) a frame reads the clock six times:
// its start, then five readings until 5 ms have passed.
inline constexpr uint64_t kClockReadsPerFrame = 6;

// Makes a key pending during the wait of frame f (counted from 0), after the
// wait's first reading; for the default clock.
inline void push_key_in_frame(int16_t code, int f) {
    fake::push_key_at_call(code, kClockReadsPerFrame * static_cast<uint64_t>(f) + 2);
}

// The clock value each frame started with: a clock reading directly followed
// by the frame's first drawing call.
inline std::vector<int32_t> frame_starts() {
    std::vector<int32_t> starts;
    const auto& log = fake::log();
    for (size_t i = 0; i + 1 < log.size(); ++i)
        if (log[i].call == fake::Call::clock_ms && log[i + 1].call == fake::Call::set_color)
            starts.push_back(log[i].result);
    return starts;
}

// The three calls of one segment, as the trace writes them.
inline void add_segment(std::vector<std::string>& out, int x1, int y1, int x2, int y2, int color) {
    out.push_back("set_color(" + std::to_string(color) + ")");
    out.push_back("move_to(" + std::to_string(x1) + "," + std::to_string(y1) + ")");
    out.push_back("line_to(" + std::to_string(x2) + "," + std::to_string(y2) + ")");
}
