// A window manager on a test's X server, as on a desktop: Openbox, which
// places, frames and focuses windows, and iconifies, restores and makes them
// fullscreen when asked. Started one way for every test, and running() only
// once it really manages the screen.
#pragma once

#include <sys/types.h>

#include <X11/Xlib.h>

#include <memory>
#include <string>

namespace e2e {

class XClient;

// The tests' own Openbox configuration: no key or mouse bindings.
std::string tests_openbox_config();

struct WindowManagerSetup {
    // Openbox's configuration file; empty: Openbox's default (title bars).
    std::string config = tests_openbox_config();
    // Takes the screen over from a window manager already running.
    bool replace = false;
    // A panel along the top of screen 0 that takes this many pixels off the
    // work area (0: none). It is there before the window manager starts, as
    // Openbox takes the struts of the windows it finds as it starts.
    int panel = 0;
};

// Openbox on `display` (":N"), ended by the destructor. It is running() once
// it names itself on the root window, has put a window of the harness's own
// in a frame, and says the work area leaves out the panel; otherwise error()
// says why not, with what it wrote to standard error.
class WindowManager {
public:
    WindowManager(const std::string& display, const WindowManagerSetup& setup = {});
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool running() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    pid_t pid() const { return pid_; }

private:
    // The connection that holds the panel, when there is one.
    std::unique_ptr<XClient> panel_;
    pid_t pid_ = -1;
    int errors_fd_ = -1;
    std::string error_;
};

// A window manager manages the screen: the root names its check window, and
// that window names itself (so it is not a stale property of one that quit).
bool window_manager_running(Display* dpy);

}  // namespace e2e
