/*
 * Starts an X server and a program on it, then drives and watches that program from outside, as a
 * user at the keyboard would. An Xvfb object has to come up first, because Program and Client both
 * take a display name. Client finds the window by its title, sends it keys through XTest and
 * judges movement by hashing what the screen shows. Program keeps the process id, the exit status
 * once it is known, and a temporary file that catches standard error. Two free functions make
 * files to serve as standard input; destructors stop the processes and close the connection.
 */
#include "x_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace xh {

namespace {

using Clock = std::chrono::steady_clock;

// Closes every descriptor above standard error, so that the child holds no
// stray pipe ends or X connections of the test.
void close_inherited_descriptors() {
    // sysconf gives -1 when there is no definite limit; 1024 then bounds the loop. Descriptors 0
    // to 2 are left as the caller set them up.
    long max_fd = sysconf(_SC_OPEN_MAX);
    if (max_fd < 0) max_fd = 1024;
    for (long fd = 3; fd < max_fd; ++fd) close(static_cast<int>(fd));
}

// If `path` cannot be opened, `fd` stays as it was. When open() happens to return `fd` itself,
// that descriptor is already the wanted one and must not be closed.
void redirect(int fd, const char* path, int flags) {
    int f = open(path, flags, 0600);
    if (f >= 0 && f != fd) {
        dup2(f, fd);
        close(f);
    }
}

// Reaps `pid` within the timeout; the wait status, or nullopt if it still runs.
std::optional<int> reap(pid_t pid, milliseconds timeout) {
    // The child is asked before the clock is, so a timeout of zero still makes one check;
    // running() depends on that.
    const auto end = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return status;
        if (r < 0) return 0;  // already gone
        if (Clock::now() >= end) return std::nullopt;
        sleep_for(milliseconds(5));
    }
}

// Asks politely, then kills, waiting up to 3 seconds after each signal. The guard matters: kill()
// with 0 signals the caller's whole process group, and with -1 every process it may signal.
void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (reap(pid, milliseconds(3000))) return;
    kill(pid, SIGKILL);
    reap(pid, milliseconds(3000));
}

// Xlib's default handler ends the process on an error such as BadWindow, and a window can vanish
// between being listed and being queried. With this handler the failing call reports through its
// return value instead.
int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

// Prefers the UTF-8 _NET_WM_NAME and falls back to the older WM_NAME when that is missing or
// empty. The length of 256 counts 32-bit units, so at most 1024 bytes of the title are read.
std::string window_title(Display* dpy, Window w) {
    std::string title;
    Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Atom net_name = XInternAtom(dpy, "_NET_WM_NAME", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, w, net_name, 0, 256, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        if (!title.empty()) return title;
    }
    char* name = nullptr;
    if (XFetchName(dpy, w, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

// `h` is the running value, so the caller supplies the start. The multiplication wraps modulo
// 2^64, which is defined for unsigned types.
uint64_t fnv1a(const unsigned char* p, size_t n, uint64_t h) {
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

void sleep_for(milliseconds d) { std::this_thread::sleep_for(d); }

// ---- Xvfb ----------------------------------------------------------------

Xvfb::Xvfb(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_ = fork();
    if (pid_ == 0) {
        // Keep only the pipe's write end; Xvfb writes the display number there.
        int keep = fcntl(fds[1], F_DUPFD, 100);
        // Runs after the duplicate at 100 or above exists, so both original pipe ends can be
        // closed here along with the other low descriptors.
        for (int fd = 3; fd < 100; ++fd) close(fd);
        redirect(0, "/dev/null", O_RDONLY);
        redirect(1, "/dev/null", O_WRONLY);
        redirect(2, "/dev/null", O_WRONLY);
        const std::string fd_arg = std::to_string(keep);
        execlp("Xvfb", "Xvfb", "-displayfd", fd_arg.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        // Reached only if exec fails. _exit skips the exit handlers and stdio buffers copied from
        // the parent, which must not run or be flushed twice.
        _exit(127);
    }
    // With the parent's write end closed, read() returns 0 as soon as the server dies, and the
    // loop below stops early instead of lasting the full 15 seconds.
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        return;
    }
    std::string number;
    const auto end = Clock::now() + milliseconds(15000);
    while (Clock::now() < end) {
        pollfd p{fds[0], POLLIN, 0};
        // Waits in slices of 100 ms so that the deadline is checked even when nothing arrives.
        if (poll(&p, 1, 100) <= 0) continue;
        char c;
        ssize_t n = read(fds[0], &c, 1);
        if (n <= 0) break;
        // The number counts only once its newline is in: the bytes 9, 9, newline give ":99". If
        // the pipe ends or time runs out before that, display_ is not set.
        if (c == '\n') {
            display_ = ":" + number;
            break;
        }
        number += c;
    }
    close(fds[0]);
}

Xvfb::~Xvfb() { stop(pid_); }

// ---- the program -----------------------------------------------------------

Program::Program(const std::string& path, const std::string& display, int stdin_fd, int stdout_fd) {
    std::string templ = (std::filesystem::temp_directory_path() / "kavort-stderr-XXXXXX").string();
    // mkstemp writes the chosen name over the X's, so it needs a writable, NUL-terminated buffer.
    std::vector<char> name(templ.begin(), templ.end());
    name.push_back('\0');
    int err = mkstemp(name.data());
    if (err >= 0) {
        stderr_path_ = name.data();
    }
    pid_ = fork();
    if (pid_ == 0) {
        // A negative stdin_fd means no standard input at all, while a negative stdout_fd means
        // /dev/null. Closing 0 first does no harm to the second: open() then returns 0, redirect()
        // copies it to 1 and closes 0 again, so standard input stays closed.
        if (stdin_fd >= 0) {
            if (stdin_fd != 0) dup2(stdin_fd, 0);
        } else {
            close(0);
        }
        if (stdout_fd >= 0) {
            if (stdout_fd != 1) dup2(stdout_fd, 1);
        } else {
            redirect(1, "/dev/null", O_WRONLY);
        }
        if (err >= 0) dup2(err, 2);
        // Must follow the dup2 calls, since it closes the descriptors they copy from.
        close_inherited_descriptors();
        setenv("DISPLAY", display.c_str(), 1);
        // Keeps a program that can also speak Wayland from opening its window on the desktop of
        // whoever runs the test.
        unsetenv("WAYLAND_DISPLAY");
        // In a sanitizer build memory errors and undefined behaviour stay
        // fatal, but leaks are not looked for at exit: the system libraries
        // under SDL leak there (libdbus, and libX11, which SDL unloads first so
        // that its frames cannot even be named). The program's own code
        // allocates nothing while it runs; the heap test shows that.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (err >= 0) close(err);
}

Program::~Program() {
    // Once a status is stored the process has been reaped and its id may belong to another one, so
    // no signal may be sent.
    if (!status_) stop(pid_);
    if (!stderr_path_.empty()) unlink(stderr_path_.c_str());
}

// A process can be reaped only once, so the result is stored and later calls return it. Death by a
// signal is given as the shell does: SIGKILL, 9, becomes 137. A process that was never started
// gives -1 at once.
std::optional<int> Program::wait_exit(milliseconds timeout) {
    if (status_) return status_;
    if (pid_ <= 0) return -1;
    auto s = reap(pid_, timeout);
    if (!s) return std::nullopt;
    if (WIFEXITED(*s)) {
        status_ = WEXITSTATUS(*s);
    } else if (WIFSIGNALED(*s)) {
        status_ = 128 + WTERMSIG(*s);
    } else {
        status_ = -1;
    }
    return status_;
}

bool Program::running() { return !wait_exit(milliseconds(0)); }

long Program::resident_kb() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        // Skips the six characters of the label; strtol passes over the blanks and stops at the
        // unit, so "VmRSS:   5120 kB" gives 5120. A process that has ended has no such line, and
        // the result is -1.
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

std::string Program::error_output() const {
    std::ifstream in(stderr_path_);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- X client ----------------------------------------------------------------

Client::Client(const std::string& display) {
    XSetErrorHandler(ignore_x_errors);
    dpy_ = XOpenDisplay(display.c_str());
}

Client::~Client() {
    if (dpy_) XCloseDisplay(dpy_);
}

// Looks at least once, even with a timeout of zero. Only direct children of the root window are
// considered, and they must be viewable, so a window that exists but is not yet mapped is waited
// for.
std::optional<Window> Client::find_window(const char* title, milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    do {
        Window root_return, parent;
        Window* children = nullptr;
        unsigned count = 0;
        std::optional<Window> found;
        if (XQueryTree(dpy_, DefaultRootWindow(dpy_), &root_return, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; ++i) {
                XWindowAttributes a;
                if (XGetWindowAttributes(dpy_, children[i], &a) && a.map_state == IsViewable &&
                    window_title(dpy_, children[i]) == title) {
                    found = children[i];
                }
            }
            if (children) XFree(children);
        }
        if (found) return found;
        sleep_for(milliseconds(20));
    } while (Clock::now() < end);
    return std::nullopt;
}

void Client::focus(Window w) {
    XWindowAttributes a;
    if (XGetWindowAttributes(dpy_, w, &a)) {
        // Puts the pointer in the middle of the window. XTest takes root coordinates, and a.x and
        // a.y are relative to the parent, so the two agree for a direct child of the root.
        XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), a.x + a.width / 2, a.y + a.height / 2,
                             CurrentTime);
    }
    XSetInputFocus(dpy_, w, RevertToParent, CurrentTime);
    sync();
}

std::optional<uint64_t> Client::picture_hash(Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy_, w, &a) || a.map_state != IsViewable) return std::nullopt;
    // The part of the window on the screen, read from the root window: a window
    // that reaches past the screen's edges cannot be read as a whole.
    const Window root = DefaultRootWindow(dpy_);
    XWindowAttributes r;
    int x = 0, y = 0;
    Window child;
    if (!XGetWindowAttributes(dpy_, root, &r) || !XTranslateCoordinates(dpy_, w, root, 0, 0, &x, &y, &child)) {
        return std::nullopt;
    }
    // Clips the window to the screen, as XGetImage fails on an area outside it. On a 1400 x 1050
    // screen, a 640-wide window at x = -100 is read from 0 to 540. A window wholly outside leaves
    // nothing to read.
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + a.width, r.width), bottom = std::min(y + a.height, r.height);
    if (left >= right || top >= bottom) return std::nullopt;
    XImage* image = XGetImage(dpy_, root, left, top, static_cast<unsigned>(right - left),
                              static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    uint64_t h = fnv1a(reinterpret_cast<unsigned char*>(image->data),
                       static_cast<size_t>(image->bytes_per_line) * image->height,
                       1469598103934665603ull);
    XDestroyImage(image);
    return h;
}

// Compares with the first picture that could be read, not with the previous one. Samples taken
// while the window is unreadable are skipped, so hiding a window does not count as a change.
bool Client::picture_changes(Window w, milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    std::optional<uint64_t> first = picture_hash(w);
    while (Clock::now() < end) {
        sleep_for(milliseconds(20));
        auto h = picture_hash(w);
        if (!first) {
            first = h;
        } else if (h && *h != *first) {
            return true;
        }
    }
    return false;
}

void Client::key_down(unsigned long keysym) {
    // XTest presses a key, not a symbol: the keysym only selects the key code, and no Shift is
    // added for a capital.
    XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, keysym), True, CurrentTime);
    XFlush(dpy_);
}

void Client::key_up(unsigned long keysym) {
    XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, keysym), False, CurrentTime);
    XFlush(dpy_);
}

void Client::tap(unsigned long keysym) {
    key_down(keysym);
    key_up(keysym);
}

void Client::tap_with(unsigned long modifier, unsigned long keysym) {
    key_down(modifier);
    tap(keysym);
    key_up(modifier);
}

// Waits until the server has processed the requests sent so far; False keeps events already
// queued.
void Client::sync() { XSync(dpy_, False); }

void Client::resize(Window w, unsigned width, unsigned height) {
    XResizeWindow(dpy_, w, width, height);
    sync();
}

void Client::hide(Window w) {
    // XIconifyWindow merely sends a request for a window manager to act on; the unmap hides the
    // window even when none is running.
    XIconifyWindow(dpy_, w, DefaultScreen(dpy_));
    XUnmapWindow(dpy_, w);
    sync();
}

void Client::show(Window w) {
    XMapRaised(dpy_, w);
    sync();
}

// ---- standard-input files ------------------------------------------------------

namespace {

int open_temp_file() {
    std::string templ = (std::filesystem::temp_directory_path() / "kavort-stdin-XXXXXX").string();
    std::vector<char> name(templ.begin(), templ.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    // The name goes at once, but the file lives on until its last descriptor is closed, so nothing
    // is left to clean up.
    if (fd >= 0) unlink(name.data());
    return fd;
}

// write() may take fewer bytes than asked, so the rest is sent again from where it stopped.
bool write_all(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

}  // namespace

// The caller owns the returned descriptor. The offset is set back to 0 because a child that
// inherits the descriptor shares it and would otherwise start at end of file.
int temp_file_with(const std::string& bytes) {
    int fd = open_temp_file();
    if (fd < 0) return -1;
    if (!write_all(fd, bytes.data(), bytes.size()) || lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int temp_file_of_size(size_t size, char fill) {
    int fd = open_temp_file();
    if (fd < 0) return -1;
    const std::string block(1 << 20, fill);
    while (size > 0) {
        // The last block may be short: 2.5 MiB goes out as 1 MiB, 1 MiB and 512 KiB. A size of 0
        // gives an empty file.
        size_t n = size < block.size() ? size : block.size();
        if (!write_all(fd, block.data(), n)) {
            close(fd);
            return -1;
        }
        size -= n;
    }
    if (lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace xh
