// Keyboard, line input, clock, random numbers and exit. A browser has no
// standard input: the page's keyboard is always the console.
#include <emscripten.h>

#include <cstdio>

#include "core/clock.h"
#include "core/line_input.h"
#include "core/random.h"
#include "input.h"
#include "web/web_backend.h"

namespace {

const double g_start_ms = emscripten_get_now();
int32_t g_last_clock = 0;
uint32_t g_random_state = core::kRandomStart;
core::LineBuffer g_line{};

}  // namespace

namespace web_backend {

int64_t elapsed_ns() { return static_cast<int64_t>((emscripten_get_now() - g_start_ms) * 1e6); }

int32_t last_clock_reading() { return g_last_clock; }

}  // namespace web_backend

using web_backend::g_keys;

bool key_pending() {
    if (!core::key_queue_empty(g_keys)) return true;
    web_backend::pump_events();
    if (!core::key_queue_empty(g_keys)) return true;
    // Callers poll this in a loop together with clock_ms: giving the browser
    // control until the clock's next step or the next keystroke looks the
    // same to them as spinning.
    const int64_t now = web_backend::elapsed_ns();
    web_backend::wait_events_until(now + core::ns_until_next_clock_step(now));
    return !core::key_queue_empty(g_keys);
}

int16_t read_key() {
    while (core::key_queue_empty(g_keys)) web_backend::wait_events_until(web_backend::kNever);
    return core::key_queue_pop(g_keys);
}

int16_t read_char() {
    while (!core::line_has_char(g_line)) {
        // Once the picture is gone there is no keyboard: the console input has ended.
        if (!web_backend::video_active()) return -1;
        if (!core::line_feed_keys(g_line, g_keys, web_backend::g_screen)) {
            web_backend::wait_events_until(web_backend::kNever);
        }
    }
    return core::line_take_char(g_line);
}

int32_t clock_ms() {
    g_last_clock = core::pc_clock_ms(web_backend::elapsed_ns());
    return g_last_clock;
}

int16_t random15() { return core::random15_next(g_random_state); }

// A page cannot end its own process: the program tells the page it has ended
// and is never woken again.
void exit_program(int16_t status) {
    std::fflush(stdout);
    std::fflush(stderr);
    web_backend::page_end(status);
    web_backend::stop();
}
