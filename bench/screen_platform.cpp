// The platform for measuring a frame's cost without a window: drawing goes
// straight into one core::Screen, there are no keys, and every clock reading is a second after the last.
// Segments can be recorded for replaying the same pixels with a plain loop.
#include "screen_platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/random.h"
#include "display.h"
#include "input.h"

namespace bench {

core::Screen g_screen{};
std::vector<Segment>* g_record = nullptr;
uint32_t g_random_state = core::kRandomStart;

}  // namespace bench

using bench::g_screen;

int16_t set_video_mode(int16_t) {
    core::screen_reset(g_screen);
    return 1;
}
void set_logical_origin(int16_t x, int16_t y) { core::screen_set_origin(g_screen, x, y); }
void set_color(int16_t index) { core::screen_set_color(g_screen, index); }
void move_to(int16_t x, int16_t y) { core::screen_move_to(g_screen, x, y); }
void line_to(int16_t x, int16_t y) {
    if (bench::g_record != nullptr) {
        bench::g_record->push_back({g_screen.pos_x, g_screen.pos_y, x, y, g_screen.color});
    }
    core::screen_line_to(g_screen, x, y);
}
void clear_screen() { core::screen_clear(g_screen); }
void remap_palette(int16_t index, int32_t color) { core::screen_remap(g_screen, index, color); }
void print_text(const char* text) { core::screen_draw_text(g_screen, text, std::strlen(text)); }

bool key_pending() { return false; }
int16_t read_key() { return 0; }
int16_t read_char() { return -1; }
int32_t clock_ms() {
    static uint32_t now = 0;  // wraps like the real clock; the frame wait copes
    now += 1000;
    return static_cast<int32_t>(now);
}
int16_t random15() { return core::random15_next(bench::g_random_state); }
void exit_program(int16_t status) {
    std::fflush(stdout);
    std::exit(status);
}
