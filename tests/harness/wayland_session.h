// Headless Wayland compositors of a test's own. sway with its headless
// backend and pixman renderer, one output, no window borders, so that the
// program's window fills the output; screenshots come from grim, and windows
// are closed through sway's IPC as a user would close them. weston without a
// seat.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "compositor.h"
#include "picture.h"

namespace e2e {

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
