// The platform for measuring a frame's cost without a window: the shared
// services over hooks with no output to show and no keys, and a clock that
// moves a second at every reading, so that a frame's wait ends at once.
// Segments can be recorded for replaying the same pixels with a plain loop:
// line_to is wrapped at link time (bench/CMakeLists.txt).
#include "screen_platform.h"

#include <cstdlib>

#include "core/clock.h"
#include "services/backend.h"
#include "services/services.h"

namespace bench {

std::vector<Segment>* g_record = nullptr;

}  // namespace bench

extern "C" void __real__Z7line_toss(int16_t x, int16_t y);

extern "C" void __wrap__Z7line_toss(int16_t x, int16_t y) {
    const core::Screen& s = services::g_screen;
    if (bench::g_record != nullptr) bench::g_record->push_back({s.pos_x, s.pos_y, x, y, s.color});
    __real__Z7line_toss(x, y);
}

namespace backend {

int64_t elapsed_ns() {
    static int64_t now = 0;
    now += core::kNsPerSecond;
    return now;
}

bool video_open() { return true; }
void video_close() {}
bool video_active() { return true; }
void video_redraw_needed() {}

void pump_events() {}
void wait_until(int64_t) {}

void write_standard_output(const char*, size_t) {}
void show_text_without_picture(const char*) {}

// An empty standard input: read_char answers -1 at once.
bool standard_input_is_stream() { return true; }
int64_t read_standard_input(uint8_t*, int64_t) { return 0; }

void exit_process(int status) { std::exit(status); }

}  // namespace backend
