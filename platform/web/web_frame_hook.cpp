// Linked into the page's program: every call of draw_frame (one per frame)
// tells the page the clock reading the frame started at, so that the page
// can count frames for its tests. The animation is unchanged; the link wraps
// the symbol.
#include <emscripten.h>

#include <cstdint>

#include "services/services.h"

extern "C" void __real_draw_frame(int16_t tail_slot, int16_t current_color);

EM_JS(void, web_frame_drawn, (int32_t clock), { Module['page'].frameDrawn(clock); });

extern "C" void __wrap_draw_frame(int16_t tail_slot, int16_t current_color) {
    web_frame_drawn(services::last_clock_reading());
    __real_draw_frame(tail_slot, current_color);
}
