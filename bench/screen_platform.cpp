// The platform for measuring a frame's cost without a window: the shared
// services over the backend double, set for no output to show and no keys,
// and a clock that moves a second at every reading, so that a frame's wait
// ends at once.
// Segments can be recorded for replaying the same pixels with a plain loop:
// line_to is wrapped at link time (bench/CMakeLists.txt).
#include "screen_platform.h"

#include "backend_double.h"
#include "core/clock.h"
#include "services/services.h"

namespace bench {

std::vector<Segment>* g_record = nullptr;

}  // namespace bench

extern "C" void __real_line_to(int16_t x, int16_t y);

extern "C" void __wrap_line_to(int16_t x, int16_t y) {
    const core::Screen& s = services::g_screen;
    if (bench::g_record != nullptr) bench::g_record->push_back({s.pos_x, s.pos_y, x, y, s.color});
    __real_line_to(x, y);
}

namespace bench {

void use_screen_platform() {
    backend_double::Double& hooks = backend_double::hooks();
    hooks = {};
    hooks.step = core::kNsPerSecond;
    hooks.active = true;
    hooks.record_calls = false;
    hooks.stream = true;  // an empty standard input: read_char answers -1 at once
}

}  // namespace bench
