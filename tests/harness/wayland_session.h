// A headless Wayland compositor of a test's own: sway with its headless
// backend and pixman renderer, one output, no window borders, so that the
// program's window fills the output. sway refuses to run as root, so under
// root it runs as the unprivileged user 65534. Screenshots come from grim,
// and windows are closed through sway's IPC as a user would close them.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "x_session.h"

namespace e2e {

// True once something accepts connections on the Unix socket at `path`.
bool socket_accepts(const std::string& path);

// What every compositor of a test's own has: its runtime folder and socket,
// its process (ended and reaped, the folder removed, at the end), and the
// reason it did not start.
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
    std::string dir_;     // XDG_RUNTIME_DIR
    std::string socket_;  // WAYLAND_DISPLAY
    pid_t pid_ = -1;
    std::string error_;
};

class Sway : public Compositor {
public:
    // An output of width x height pixels at the given output scale.
    Sway(int width, int height, int scale = 1);

    // The whole output as grim captures it, in pixels.
    std::optional<Image> screenshot() const;
    // Closes every window titled `title`, as the window's close button does.
    bool close_window(const std::string& title) const;
    // The compositor's tree of outputs and windows as swaymsg gives it (JSON);
    // empty when it cannot be read.
    std::string window_tree() const;

private:
    // The socket of sway's IPC, empty before sway has made it.
    std::string ipc_socket() const;
    // Runs a client program with the compositor's environment; its standard
    // output, and whether it exited with status 0.
    bool run_client(const std::vector<std::string>& args, std::string* out) const;
};

// weston with its headless backend: a compositor without a seat, so without
// keyboard or pointer. Run as sway is, under root as user 65534.
class Weston : public Compositor {
public:
    Weston();
};

}  // namespace e2e
