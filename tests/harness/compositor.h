// What every Wayland compositor of a test's own has: a runtime folder it can
// write (as user 65534 under root, since sway and weston refuse root), its
// socket, its process (ended and reaped, the folder removed, at the end), and
// the reason it did not start.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "wait.h"

namespace e2e {

// True once something accepts connections on the Unix socket at `path`.
bool socket_accepts(const std::string& path);

class Compositor {
public:
    Compositor() = default;
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    bool running() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    pid_t pid() const { return pid_; }
    // What a client's environment needs to reach the compositor.
    std::vector<std::string> client_environment() const;
    // The compositor's socket.
    std::string socket_path() const { return dir_ + "/" + socket_; }

protected:
    // Makes the runtime folder; false, with error() set, when it cannot.
    bool make_runtime_dir();
    // Starts the compositor with its output thrown away and only `env` (and
    // XDG_RUNTIME_DIR and HOME, the runtime folder) for its environment, as
    // user 65534 under root; false, with error() set, when fork fails.
    bool start(const std::vector<std::string>& args, std::vector<std::string> env);
    // Polls `ready` until it holds or the compositor has ended; false after a
    // timeout or when it ended.
    bool wait_ready(const std::function<bool()>& ready);

    std::string dir_;     // XDG_RUNTIME_DIR
    std::string socket_;  // WAYLAND_DISPLAY
    pid_t pid_ = -1;
    std::string error_;
};

}  // namespace e2e
