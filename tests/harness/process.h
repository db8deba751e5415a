// Starting the harness's processes: the program under test, X servers,
// window managers, compositors and their clients. Every one gets its
// arguments, its whole environment and its standard streams from a Spawn,
// may run as an unprivileged user, and dies with the test process.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "wait.h"

namespace e2e {

// The user that programs refusing root (sway, weston, xscreensaver) run as.
inline constexpr uid_t kUnprivilegedUser = 65534;

// What a child's standard stream is, when it is no descriptor of the test's.
inline constexpr int kDevNull = -1;
inline constexpr int kClosedStream = -2;

struct Spawn {
    // The program first (a path, or a name looked up in PATH), then its arguments.
    std::vector<std::string> args;
    // The child's whole environment (current_environment() for this process's).
    std::vector<std::string> environment;
    // Descriptors of the test's that become the child's standard streams, or
    // kDevNull, or kClosedStream.
    int input = kDevNull;
    int output = kDevNull;
    int errors = kDevNull;
    // Descriptors the child keeps open past exec under their own numbers.
    std::vector<int> keep_open;
    // Under root: as kUnprivilegedUser, without supplementary groups.
    bool unprivileged = false;
};

// Starts the child; its pid, or -1 when fork failed. The child ends with
// status 127 when the program cannot be run, 126 when it cannot drop root.
// It is killed when the test process ends, and takes SIGPIPE's default
// action whatever the test process does with it.
pid_t spawn(const Spawn& spawn);

// Runs body() in a forked child with these standard streams (descriptors,
// kDevNull or kClosedStream), which then ends with _exit(0): only what the
// body flushed itself reaches the streams. Its pid, or -1 when fork failed;
// it dies with the test process as a spawned one does.
pid_t fork_function(const std::function<void()>& body, int input, int output, int errors);

// Runs the child to its end; whether it exited with status 0, and in `out`
// (when not null) what it wrote to standard output. `spawn.output` is ignored.
bool run_to_end(Spawn spawn, std::string* out);

// SIGTERM, then SIGKILL when it has not ended within `grace`; reaped either way.
void kill_and_reap(pid_t pid, milliseconds grace);

// This process's environment.
std::vector<std::string> current_environment();
// This process's environment without any display variable (DISPLAY,
// WAYLAND_DISPLAY, SDL_VIDEODRIVER, XAUTHORITY), and DISPLAY=display when
// `display` is not empty.
std::vector<std::string> environment_for_display(const std::string& display);
// `environment` with each NAME=value of `entries` in place of any NAME there.
void set_environment(std::vector<std::string>& environment, const std::vector<std::string>& entries);

// An anonymous file (memfd, close-on-exec) for a child's output; -1 on failure.
int anonymous_file(const char* name);
// Everything in the file from its start (pread: its offset stays).
std::string read_file_from_start(int fd);
// The whole buffer, across interrupted and short writes; false on an error.
bool write_all(int fd, const char* bytes, size_t size);

}  // namespace e2e
