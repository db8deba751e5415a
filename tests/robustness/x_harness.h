// A small harness for driving the real program in a private X server: starts
// Xvfb on a free display, launches the program with a chosen standard input,
// finds its window, sends keys through XTest, samples the picture and reads
// the process's resident memory.
#pragma once

#include <sys/types.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace xh {

using std::chrono::milliseconds;

// An Xvfb of its own; stopped by the destructor.
class Xvfb {
public:
    Xvfb(int width = 1280, int height = 1024);
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    bool running() const { return !display_.empty(); }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// The program under test as a child process; killed and reaped by the
// destructor if it is still running.
class Program {
public:
    // stdin_fd is duplicated onto the child's standard input; -1 starts the
    // child with standard input closed. Standard output goes to stdout_fd, or
    // to /dev/null when it is -1; standard error to a temporary file (see
    // error_output()).
    Program(const std::string& path, const std::string& display, int stdin_fd, int stdout_fd = -1);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t pid() const { return pid_; }
    // The exit status once the child ended within the timeout; nullopt while
    // it still runs. A child killed by a signal reports 128 + the signal.
    std::optional<int> wait_exit(milliseconds timeout);
    bool running();
    // Resident memory in kB from /proc/<pid>/status, -1 if it cannot be read.
    long resident_kb() const;
    std::string error_output() const;

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string stderr_path_;
};

// An X client connection for looking at and talking to the program's window.
class Client {
public:
    explicit Client(const std::string& display);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const { return dpy_ != nullptr; }
    Display* display() const { return dpy_; }

    // The first top-level window titled `title`, waiting for it to be mapped.
    std::optional<Window> find_window(const char* title, milliseconds timeout);
    // Gives the window the keyboard focus and moves the pointer into it.
    void focus(Window w);

    // A hash of the window's pixels that are on the screen; nullopt when there
    // are none (e.g. while the window is unmapped).
    std::optional<uint64_t> picture_hash(Window w);
    // True when the picture differs from what it was at the call within the
    // timeout: the program is drawing.
    bool picture_changes(Window w, milliseconds timeout);

    void key_down(unsigned long keysym);
    void key_up(unsigned long keysym);
    void tap(unsigned long keysym);
    // Presses keysym while `modifier` is held.
    void tap_with(unsigned long modifier, unsigned long keysym);
    void sync();

    void resize(Window w, unsigned width, unsigned height);
    void hide(Window w);  // iconify request, then unmap (there is no window manager)
    void show(Window w);

private:
    Display* dpy_ = nullptr;
};

// A temporary file holding `bytes`, opened for reading; -1 on failure. The
// file is already unlinked, so it goes away with its last descriptor.
int temp_file_with(const std::string& bytes);
int temp_file_of_size(size_t size, char fill);

void sleep_for(milliseconds d);

}  // namespace xh
