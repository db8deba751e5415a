// Linked into the pacing benchmark's copy of the program only: every call of
// draw_frame (one per frame) is timestamped on its way through, and the times
// are written, one nanosecond count a line, to the file named by
// KAVORT_FRAME_LOG when the process ends. The program itself is unchanged;
// the link wraps the symbol.
#include <time.h>

#include <cstdint>
#include <cstdlib>

#include "exit_log.h"

extern "C" void __real_draw_frame(int16_t tail_slot, int16_t current_color);

namespace {

constexpr int kMaxFrames = 1 << 16;
int64_t g_times[kMaxFrames];
int g_count = 0;

void write_log() { bench::write_exit_log("KAVORT_FRAME_LOG", g_times, static_cast<size_t>(g_count)); }

[[maybe_unused]] const int g_registered = std::atexit(write_log);

}  // namespace

extern "C" void __wrap_draw_frame(int16_t tail_slot, int16_t current_color) {
    if (g_count < kMaxFrames) {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        g_times[g_count++] = static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }
    __real_draw_frame(tail_slot, current_color);
}
