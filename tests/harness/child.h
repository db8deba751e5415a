// The program under test as a child process, with the standard streams a
// test chooses and a display of its own.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "proc_figures.h"
#include "wait.h"

namespace e2e {

// The program under test as a child process. Standard output and standard
// error go to anonymous files that can be read at any time; the child dies
// with the test process and is killed by the destructor if still running.
class Child {
public:
    enum class Input {
        kDevNull,  // the window keyboard is the console
        kPipe,     // a pipe the test writes to (write_input, feed_input, close_input)
        kClosed,   // no standard input at all
        kFile,     // a regular file with Streams::file_bytes in it
    };
    enum class Output {
        kFile,        // an anonymous file that output() reads
        kClosedPipe,  // a pipe whose reader has already gone, as under "| head -c 1"
    };
    struct Streams {
        // Not explicit: an Input alone describes the common cases.
        Streams(Input in = Input::kDevNull) : input(in) {}
        Input input;
        // Input::kFile: `file_bytes` repeated up to `file_size` bytes (0: once).
        std::string file_bytes;
        size_t file_size = 0;
        Output output = Output::kFile;
        // NAME=value entries added to the child's environment (a Wayland display, for one).
        std::vector<std::string> environment;
        // Command-line arguments after the program's name.
        std::vector<std::string> args;
        // Under root: as the unprivileged user (kUnprivilegedUser), as
        // programs that refuse root (xscreensaver) need.
        bool unprivileged = false;
    };
    // `display` empty: the child gets no DISPLAY at all.
    Child(const std::string& path, const std::string& display, const Streams& streams);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    Clock::time_point launched_at() const { return launched_at_; }

    bool write_input(const std::string& bytes);
    // Writes `block` `times` times from a thread of its own, as fast as the
    // child reads, then closes the pipe; write_input and close_input have
    // nothing left to do afterwards. The writer stops early once the child
    // has closed its end.
    void feed_input(std::string block, size_t times);
    void close_input();

    std::string output() const;  // everything written to standard output so far
    std::string errors() const;  // the same for standard error

    // The exit status once the child has ended within the timeout (128 + the
    // signal for a child killed by one); nullopt while it still runs.
    std::optional<int> wait_exit(milliseconds timeout);
    bool running();
    double cpu_seconds() const { return process_cpu_seconds(pid_); }
    long resident_kb() const { return process_resident_kb(pid_); }

private:
    pid_t pid_ = -1;
    int input_fd_ = -1;
    int out_fd_ = -1;
    int err_fd_ = -1;
    std::thread feeder_;
    std::optional<int> status_;
    Clock::time_point launched_at_;
};

}  // namespace e2e
