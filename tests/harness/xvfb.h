// A private X server for a test: Xvfb on a display number of its own, with
// Openbox on it when the test run asks for a window manager.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "window_manager.h"

namespace e2e {

// Sets the keyboard layout of the X server on `display` with setxkbmap and
// these arguments ("us -variant dvorak"); false when that fails. The server
// must run with -noreset (as Xvfb does here), or it drops the layout when its
// last client goes.
bool set_keyboard_layout(const std::string& display, const std::string& setxkbmap_args);

// True when the environment's KAVORT_TEST_WINDOW_MANAGER is "openbox": the
// tests then run their X sessions under that window manager.
bool window_manager_wanted();

// How an Xvfb is set up: its screens (all of one size and depth), for
// remote-display measurements whether it offers MIT-SHM, and whether a window
// manager runs on it.
struct XvfbSetup {
    int width = 1024, height = 768;
    int depth = 24;
    int screens = 1;
    bool shared_memory = true;
    // Openbox on screen 0, as on a desktop: it places, frames and focuses the
    // program's window, and iconifies, restores and makes it fullscreen when asked.
    bool window_manager = window_manager_wanted();
};

// An Xvfb on a display number of its own, stopped by the destructor. The
// server picks the first free number itself (-displayfd), so any number of
// these can run side by side. With a window manager the server is running()
// once the window manager manages its screen.
class Xvfb {
public:
    explicit Xvfb(int width = 1024, int height = 768);
    explicit Xvfb(const XvfbSetup& setup);
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    bool running() const { return !display_.empty(); }
    const std::string& display() const { return display_; }  // ":N"
    const std::string& error() const { return error_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::unique_ptr<WindowManager> window_manager_;
    std::string display_;
    std::string error_;
};

}  // namespace e2e
