// The standard streams: standard input read as a stream when it is redirected
// (polled while the window is looked after), standard output written at once.
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "core/clock.h"
#include "sdl/sdl_backend.h"
#include "sdl/sdl_pacing.h"
#include "x11/x_connection.h"

namespace {

// Before main and before anything opens a file: descriptors 0 to 2 that are
// closed are opened on /dev/null, so no display connection can take one.
const bool g_standard_descriptors_kept = [] {
    x11::open_closed_standard_descriptors();
    return true;
}();

// Standard input redirected from a file, a pipe or a socket is read as it is;
// anything else (a terminal, /dev/null, a closed descriptor) leaves the window
// keyboard as the console. Decided before main, once a closed standard input
// is /dev/null: a display connection could otherwise take descriptor 0 and
// look like a redirected socket.
const bool g_stdin_stream = [] {
    struct stat info;
    if (fstat(STDIN_FILENO, &info) != 0) return false;
    return S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
}();

// Waits until standard input can be read (or reports an error or its end),
// looking after the window meanwhile. False when the wait only timed out.
bool wait_stdin() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    int timeout_ms = -1;
    if (sdl_backend::video_active()) {
        sdl_backend::pump_events();
        const int64_t now = sdl_backend::elapsed_ns();
        const int64_t wake = std::min(now + sdl_backend::kStdinPollNs, sdl_backend::video_present_deadline());
        timeout_ms = static_cast<int>(core::ms_rounded_up(wake - now));
    }
    const int ready = poll(&input, 1, timeout_ms);
    return ready > 0 || (ready < 0 && errno != EINTR);
}

}  // namespace

namespace backend {

bool standard_input_is_stream() { return g_stdin_stream; }

int64_t read_standard_input(uint8_t* bytes, int64_t size) {
    if (!wait_stdin()) return kNoInputYet;
    const ssize_t n = read(STDIN_FILENO, bytes, static_cast<size_t>(size));
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return kNoInputYet;
    return n;
}

void write_standard_output(const char* text, size_t length) {
    // A reader that closed standard output (kavort | head -c 1) must not end
    // the program: the write then only fails, and the text still shows.
    static const bool sigpipe_ignored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)sigpipe_ignored;
    std::fwrite(text, 1, length, stdout);
    std::fflush(stdout);
}

// Standard output is all there is without a window.
void show_text_without_picture(const char*) {}

}  // namespace backend
