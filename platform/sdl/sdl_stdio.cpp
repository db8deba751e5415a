// The standard streams: standard input read as a stream when it is redirected
// (polled while the window is looked after), standard output written by a
// thread of its own, so that a reader that does not read never holds up the
// window or the end.
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "core/clock.h"
#include "posix/descriptors.h"
#include "sdl/sdl_backend.h"
#include "sdl/sdl_pacing.h"
#include "sdl/sdl_present.h"

namespace {

// Before main and before anything opens a file: descriptors 0 to 2 that are
// closed are opened on /dev/null, so no display connection can take one.
const bool g_standard_descriptors_kept = [] {
    posix::open_closed_standard_descriptors();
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
    if (backend::video_active()) {
        backend::pump_events();
        const int64_t now = sdl_backend::elapsed_ns();
        const int64_t wake = std::min(now + sdl_backend::kStdinPollNs, sdl_backend::video_present_deadline());
        timeout_ms = static_cast<int>(core::ms_rounded_up(wake - now));
    }
    const int ready = poll(&input, 1, timeout_ms);
    return ready > 0 || (ready < 0 && errno != EINTR);
}

// Standard output's text on its way: the window's thread queues whole texts,
// the writer thread writes them in order. A text that does not fit in what is
// left is dropped whole, so the reader gets complete texts in order, fewer
// of them while it does not keep up; once a write fails (the reader has gone)
// nothing more is written. Never freed: the writer may still be inside write()
// when the process ends.
struct OutputQueue {
    static constexpr size_t kBytes = 64 * 1024;
    // How long the end waits for a writer that makes no progress.
    static constexpr std::chrono::milliseconds kStuck{100};

    std::mutex lock;
    std::condition_variable ready, progress;
    char bytes[kBytes];
    size_t start = 0, used = 0;
    bool failed = false;
    std::chrono::steady_clock::time_point last_progress;
};

OutputQueue* g_output_queue = nullptr;

void write_queued() {
    OutputQueue& q = *g_output_queue;
    std::unique_lock<std::mutex> held(q.lock);
    for (;;) {
        q.ready.wait(held, [&] { return q.used > 0; });
        // Only this thread takes bytes out, and the window's thread puts bytes
        // only into the free part: this stretch stays as it is unlocked.
        const char* from = q.bytes + q.start;
        const size_t length = std::min(q.used, OutputQueue::kBytes - q.start);
        held.unlock();
        const ssize_t written = write(STDOUT_FILENO, from, length);
        const int error = errno;
        if (written < 0 && error == EAGAIN) {
            // A descriptor left non-blocking by whoever shares it.
            pollfd out{STDOUT_FILENO, POLLOUT, 0};
            poll(&out, 1, -1);
        }
        held.lock();
        if (written > 0) {
            q.start = (q.start + static_cast<size_t>(written)) % OutputQueue::kBytes;
            q.used -= static_cast<size_t>(written);
            q.last_progress = std::chrono::steady_clock::now();
        } else if (written < 0 && error != EINTR && error != EAGAIN) {
            q.failed = true;
            q.used = 0;
        }
        q.progress.notify_all();
    }
}

// At exit: what is queued goes out while the reader takes it, but the end
// waits no longer for a reader that has stopped.
void drain_output() {
    OutputQueue& q = *g_output_queue;
    std::unique_lock<std::mutex> held(q.lock);
    while (q.used > 0 && !q.failed) {
        const auto give_up = q.last_progress + OutputQueue::kStuck;
        if (q.progress.wait_until(held, give_up) == std::cv_status::timeout &&
            std::chrono::steady_clock::now() >= q.last_progress + OutputQueue::kStuck) {
            return;
        }
    }
}

void queue_output(const char* text, size_t length) {
    if (g_output_queue == nullptr) {
        // A reader that closed standard output (kavort | head -c 1) must not
        // end the program: the write then only fails, and the text still shows.
        std::signal(SIGPIPE, SIG_IGN);
        g_output_queue = new OutputQueue;
        std::thread(write_queued).detach();
        std::atexit(drain_output);
    }
    OutputQueue& q = *g_output_queue;
    const std::lock_guard<std::mutex> held(q.lock);
    if (q.failed || length > OutputQueue::kBytes - q.used) return;
    if (q.used == 0) q.last_progress = std::chrono::steady_clock::now();
    size_t at = (q.start + q.used) % OutputQueue::kBytes;
    const size_t first = std::min(length, OutputQueue::kBytes - at);
    std::memcpy(q.bytes + at, text, first);
    std::memcpy(q.bytes, text + first, length - first);
    q.used += length;
    q.ready.notify_one();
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
    if (length > 0) queue_output(text, length);
}

// Standard output is all there is without a window.
void show_text_without_picture(const char*) {}

}  // namespace backend
