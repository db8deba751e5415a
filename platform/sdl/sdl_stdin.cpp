// Line input: read_char from a redirected standard input, or from the window
// keyboard as the console. Every wait here keeps the window alive: events
// handled, picture presented, close honoured.
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/line_input.h"
#include "input.h"
#include "sdl/sdl_backend.h"
#include "sdl/sdl_pacing.h"

using sdl_backend::g_keys;
using sdl_backend::kNsPerMs;

namespace {

core::LineBuffer g_line{};
core::StreamInput g_stream{};

// Standard input redirected from a file, a pipe or a socket is read as it is;
// anything else (a terminal, /dev/null, a closed descriptor) leaves the window
// keyboard as the console. Decided before main, while no descriptor is open yet:
// with standard input closed, the display connection opened later would get
// descriptor 0 and look like a redirected socket.
const bool g_stdin_stream = [] {
    struct stat info;
    if (fstat(STDIN_FILENO, &info) != 0) return false;
    return S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
}();

bool stdin_is_stream() { return g_stdin_stream; }

// Waits until standard input can be read (or reports an error or its end),
// looking after the window meanwhile. False when the wait only timed out.
bool wait_stdin() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    int timeout_ms = -1;
    if (sdl_backend::video_active()) {
        sdl_backend::pump_events();
        const int64_t now = sdl_backend::elapsed_ns();
        const int64_t wake = std::min(now + sdl_backend::kStdinPollNs, sdl_backend::video_present_deadline());
        timeout_ms = static_cast<int>(std::max<int64_t>(0, (wake - now + kNsPerMs - 1) / kNsPerMs));
    }
    const int ready = poll(&input, 1, timeout_ms);
    return ready > 0 || (ready < 0 && errno != EINTR);
}

int16_t read_stream_char() {
    while (!core::stream_has_char(g_stream)) {
        if (!wait_stdin()) continue;
        uint8_t bytes[core::kStreamChunk];
        const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        core::stream_fill(g_stream, bytes, n);
    }
    return core::stream_take_char(g_stream);
}

int16_t read_console_char() {
    while (!core::line_has_char(g_line)) {
        // Without a window there is no keyboard: the console input has ended.
        if (!sdl_backend::video_active()) return -1;
        if (!core::line_feed_keys(g_line, g_keys, sdl_backend::g_screen)) {
            sdl_backend::wait_events_until(sdl_backend::kNever);
        }
    }
    return core::line_take_char(g_line);
}

}  // namespace

int16_t read_char() { return stdin_is_stream() ? read_stream_char() : read_console_char(); }
