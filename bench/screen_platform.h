// A window-free platform over one core::Screen, for the frame benchmarks.
#pragma once

#include <cstdint>
#include <vector>

#include "core/screen.h"

namespace bench {

struct Segment {
    int16_t x1, y1, x2, y2;  // logical
    int16_t color;
};

extern core::Screen g_screen;
// When set, every line drawn is appended here.
extern std::vector<Segment>* g_record;
extern uint32_t g_random_state;

}  // namespace bench
