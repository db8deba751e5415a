// The input services, written once for every backend: keys from the queue the
// backend's events feed, line input, the clock, random numbers and exit. Every
// wait goes through the backend, which looks after its output meanwhile.
#include <cstdio>

#include "core/clock.h"
#include "core/line_input.h"
#include "core/random.h"
#include "input.h"
#include "services/backend.h"
#include "services/services.h"

namespace services {

core::KeyQueue g_keys{};
uint32_t g_random_state = core::kRandomStart;

namespace {

// No wait lasts longer than this, so a caller with nothing to wait for still
// comes back to look again.
constexpr int64_t kLongestWaitNs = core::kNsPerSecond;

int32_t g_last_clock = 0;
core::LineBuffer g_line{};
core::StreamInput g_stream{};

void wait_for_event() { backend::wait_until(backend::elapsed_ns() + kLongestWaitNs); }

int16_t read_stream_char() {
    while (!core::stream_has_char(g_stream)) {
        uint8_t bytes[core::kStreamChunk];
        const int64_t n = backend::read_standard_input(bytes, sizeof bytes);
        if (n != backend::kNoInputYet) core::stream_fill(g_stream, bytes, static_cast<long>(n));
    }
    return core::stream_take_char(g_stream);
}

bool g_waiting_for_line = false;

int16_t read_console_char() {
    while (!core::line_has_char(g_line)) {
        // Without the output there is no keyboard: the console input has ended.
        if (!backend::video_active()) return -1;
        if (!core::line_feed_keys(g_line, g_keys, g_screen)) {
            g_waiting_for_line = true;
            wait_for_event();
            g_waiting_for_line = false;
        }
    }
    return core::line_take_char(g_line);
}

}  // namespace

int32_t last_clock_reading() { return g_last_clock; }

bool waiting_for_line() { return g_waiting_for_line; }

}  // namespace services

using services::g_keys;

bool key_pending() {
    if (!core::key_queue_empty(g_keys)) return true;
    backend::pump_events();
    if (!core::key_queue_empty(g_keys)) return true;
    backend::wait_until(core::next_clock_step_at(backend::elapsed_ns()));
    return !core::key_queue_empty(g_keys);
}

int16_t read_key() {
    while (core::key_queue_empty(g_keys)) services::wait_for_event();
    return core::key_queue_pop(g_keys);
}

int16_t read_char() {
    return backend::standard_input_is_stream() ? services::read_stream_char() : services::read_console_char();
}

int32_t clock_ms() {
    services::g_last_clock = core::pc_clock_ms(backend::elapsed_ns());
    return services::g_last_clock;
}

int16_t random15() { return core::random15_next(services::g_random_state); }

void services::end_program(int status) {
    std::fflush(stdout);
    backend::exit_process(status);
}

void exit_program(int16_t status) { services::end_program(status); }
