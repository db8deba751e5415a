// A window-free platform over the services' one screen, for the frame
// benchmarks.
#pragma once

#include <cstdint>
#include <vector>

namespace bench {

struct Segment {
    int16_t x1, y1, x2, y2;  // logical
    int16_t color;
};

// When set, every line drawn is appended here.
extern std::vector<Segment>* g_record;

// Sets the backend double up for the frame benchmarks; before any frame.
void use_screen_platform();

}  // namespace bench
