// The one test double of the backend's hooks (services/backend.h): the
// services run over it in the services' tests, the saver's start test and the
// frame benchmark. It answers from the settings of one Double and records
// what it was asked; a test sets it up before the run and reads it after.
//
// Two libraries: kavort_backend_double has the output, event, clock and exit
// hooks; kavort_backend_double_streams the standard streams' hooks, for a
// test that takes those from a backend of its own (the saver's).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace backend_double {

struct Double {
    // The clock: elapsed_ns moves `now` on by `step` and answers it.
    int64_t now = 0;
    int64_t step = 0;

    // The output: whether video_open succeeds, and whether one is open.
    bool open_succeeds = true;
    bool active = false;

    // The hooks called, in order: "open", "close", "redraw", "pump", "wait";
    // only while `record_calls` (a benchmark leaves it off).
    bool record_calls = true;
    std::vector<std::string> calls;
    // Every wait_until's deadline, as given (while `record_calls`), and how
    // many waits there were.
    std::vector<int64_t> deadlines;
    int waits = 0;
    // Run at each pump_events (a present), and at each wait_until after the
    // clock moved to the deadline, given the number of waits so far.
    std::function<void()> on_pump;
    std::function<void(int)> on_wait;
    // Run by exit_process with its status; it must not return (a test jumps
    // out of the run). Unset: the process exits.
    std::function<void(int)> on_exit;

    // The standard streams: what went to standard output, what was shown
    // without a picture, and whether standard input is a stream.
    std::string out;
    std::string without_picture;
    bool stream = false;
    // What read_standard_input answers, oldest first: bytes, "" for the end,
    // or no value for kNoInputYet. An empty script answers the end. Bytes
    // beyond the room a read gives are kept for the next read, and counted.
    std::deque<std::optional<std::string>> reads;
    int oversized_reads = 0;
};

// The Double the hooks answer from: reset to a fresh one by each test.
Double& hooks();

}  // namespace backend_double
