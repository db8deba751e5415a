#include "window_manager.h"

#include <X11/Xatom.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "process.h"
#include "x_client.h"

namespace e2e {

std::string tests_openbox_config() { return KAVORT_OPENBOX_CONFIG; }

namespace {

// The window a window manager names in a window's _NET_SUPPORTING_WM_CHECK, or 0.
Window supporting_check(Display* dpy, Window w) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    Window found = 0;
    if (XGetWindowProperty(dpy, w, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr && type == XA_WINDOW && format == 32 && count == 1) {
        found = static_cast<Window>(*reinterpret_cast<const unsigned long*>(data));
    }
    if (data != nullptr) XFree(data);
    return found;
}

}  // namespace

// A window manager manages the screen: the root names its check window, and
// that window names itself (so it is not a stale property of one that quit).
bool window_manager_running(Display* dpy) {
    const Window check = supporting_check(dpy, DefaultRootWindow(dpy));
    return check != 0 && supporting_check(dpy, check) == check;
}

namespace {

// Openbox names itself on the root window before it has finished starting,
// and a window mapped meanwhile may never be managed: its map request is
// lost, and its client waits for the window to be mapped forever. So a window
// manager is ready once it has put a window of the test's own in a frame;
// the window is mapped again each second until then, and destroyed after.
bool frames_a_window(Display* dpy, const std::function<bool()>& gave_up) {
    const Window root = DefaultRootWindow(dpy);
    const Window w = XCreateSimpleWindow(dpy, root, 0, 0, 16, 16, 0, 0, 0);
    auto framed = [&] {
        Window up = 0, top = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(dpy, w, &top, &up, &children, &count) == 0) return false;
        if (children != nullptr) XFree(children);
        XWindowAttributes attributes;
        return up != root && XGetWindowAttributes(dpy, w, &attributes) != 0 &&
               attributes.map_state == IsViewable;
    };
    bool ready = false;
    for (int attempt = 0; attempt < 30 && !ready && !gave_up(); ++attempt) {
        XUnmapWindow(dpy, w);
        XMapWindow(dpy, w);
        XSync(dpy, False);
        ready = wait_until(framed, milliseconds(1000));
    }
    XDestroyWindow(dpy, w);
    XSync(dpy, False);
    return ready;
}

// The root window's _NET_WORKAREA of the first desktop: x, y, width, height.
std::optional<std::vector<long>> work_area(Display* dpy) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(dpy, "_NET_WORKAREA", False);
    std::optional<std::vector<long>> area;
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), property, 0, 4, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && type == XA_CARDINAL && format == 32 && count == 4) {
        const auto* values = reinterpret_cast<const long*>(data);
        area = std::vector<long>(values, values + 4);
    }
    if (data != nullptr) XFree(data);
    return area;
}

// A dock window along the top of the screen whose strut takes `height`
// pixels off the work area.
void make_panel(Display* d, int height) {
    const Window root = DefaultRootWindow(d);
    const int width = DisplayWidth(d, DefaultScreen(d));
    const Window dock = XCreateSimpleWindow(d, root, 0, 0, static_cast<unsigned>(width),
                                            static_cast<unsigned>(height), 0, 0, 0);
    const Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
    const Atom dock_type = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(d, dock, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dock_type), 1);
    const long strut[12] = {0, 0, height, 0, 0, 0, 0, 0, 0, width - 1, 0, 0};
    XChangeProperty(d, dock, XInternAtom(d, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 12);
    XMapWindow(d, dock);
    XSync(d, False);
}

constexpr milliseconds kReadyTimeout{30000};

}  // namespace

WindowManager::WindowManager(const std::string& display, const WindowManagerSetup& setup) {
    // The harness's own connection: it looks at the screen, and holds the panel.
    auto probe = std::make_unique<XClient>(display);
    if (!probe->connected()) {
        error_ = "cannot connect to the X server on " + display;
        return;
    }
    Display* d = probe->display();
    if (setup.panel > 0) make_panel(d, setup.panel);

    Spawn openbox;
    openbox.args = {"openbox", "--sm-disable"};
    if (setup.replace) openbox.args.push_back("--replace");
    if (!setup.config.empty()) openbox.args.insert(openbox.args.end(), {"--config-file", setup.config});
    openbox.environment = environment_for_display(display);
    errors_fd_ = anonymous_file("openbox-errors");
    openbox.errors = errors_fd_ >= 0 ? errors_fd_ : kDevNull;
    pid_ = spawn(openbox);
    if (pid_ < 0) {
        error_ = "cannot start openbox: fork failed";
        return;
    }
    bool exited = false;
    const auto gave_up = [&] { return exited = waitpid(pid_, nullptr, WNOHANG) == pid_; };
    bool ready = wait_until([&] { return gave_up() || window_manager_running(d); }, kReadyTimeout);
    ready = ready && !exited && frames_a_window(d, gave_up);
    ready = ready && wait_until(
                         [&] {
                             const std::optional<std::vector<long>> area = work_area(d);
                             return gave_up() || (area && (*area)[1] == setup.panel);
                         },
                         kReadyTimeout);
    if (exited) {
        pid_ = -1;
        error_ = "openbox ended at once (is the openbox package installed?)";
    } else if (!ready) {
        error_ =
            "openbox did not take over the screen of " + display + " with the panel out of its work area";
    }
    if (!error_.empty()) {
        const std::string said = read_file_from_start(errors_fd_);
        if (!said.empty()) error_ += "; it said: " + said;
    }
    if (setup.panel > 0) panel_ = std::move(probe);
}

WindowManager::~WindowManager() {
    kill_and_reap(pid_, milliseconds(0));
    if (errors_fd_ >= 0) close(errors_fd_);
}

}  // namespace e2e
