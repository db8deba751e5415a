// Drives the real program in a private X server: an Xvfb of its own on a free
// display, the program as a child process with chosen standard streams, and an
// X client that finds the program's window, types on it through XTest, reads
// its pixels, and resizes, hides and closes it the way a window manager does.
#pragma once

#include <sys/types.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "picture.h"

namespace e2e {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Calls `done` every `interval` until it returns true or `timeout` has passed;
// returns its last answer.
bool wait_until(const std::function<bool()>& done, milliseconds timeout,
                milliseconds interval = milliseconds(10));
void sleep_for(milliseconds d);
double seconds_since(Clock::time_point start);
// CPU time of a whole process so far, all its threads, in seconds (from
// /proc); -1 when it cannot be read. Threads that have ended are not counted.
double process_cpu_seconds(pid_t pid);
// Resident memory of a process in kB that no file backs: its heap, stacks and
// shared memory (RssAnon + RssShmem from /proc). The pages of its program and
// libraries are left out: the kernel drops and reads those back as it likes.
// -1 when it cannot be read.
long process_resident_kb(pid_t pid);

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
    bool start_window_manager();

    pid_t pid_ = -1;
    pid_t window_manager_pid_ = -1;
    std::string display_;
    std::string error_;
};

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

// A window icon as window managers read it from _NET_WM_ICON.
struct Icon {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;  // rows top to bottom, 0xAARRGGBB
};

// A window's pixels at its own size, 0xRRGGBB each.
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

// An X client for looking at and talking to the program's window.
class XClient {
public:
    explicit XClient(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool connected() const { return dpy_ != nullptr; }
    Display* display() const { return dpy_; }
    // Whether a window manager managed the screen when this client connected.
    bool window_manager() const { return window_manager_; }

    // A viewable top-level window with this title (a window manager's frame
    // around it or not), polled until the timeout.
    std::optional<Window> find_window(const std::string& title, milliseconds timeout);
    std::optional<Window> find_window_now(const std::string& title);
    // False once the window has been destroyed.
    bool window_exists(Window w);
    // Puts the pointer in the window and gives it the keyboard focus, once it
    // is mapped; true once the server says it has the focus, false when that
    // did not happen within the timeout.
    bool focus(Window w, milliseconds timeout = milliseconds(30000));
    // The window's position on the screen, frame or none, and its size.
    std::optional<XRectangle> on_screen(Window w);

    // The window's picture reduced to 640 x 480: its size must be an integer
    // multiple of that. nullopt when it cannot be read (e.g. while unmapped).
    std::optional<Picture> grab(Window w);
    // The same read off the screen: what is shown where the window is, the
    // window or whatever lies over it. The window must be all on the screen.
    std::optional<Picture> grab_shown(Window w);
    // All of the window's pixels, whatever its size (nullopt while unmapped).
    // On visuals of other than 8 bits a channel, a pixel that shows a default
    // color exactly, rounded to the visual's levels, reads as that color.
    std::optional<Image> grab_window(Window w);
    // A hash of the window's pixels that are on the screen, whatever its size
    // and position; nullopt when there are none (e.g. while unmapped).
    std::optional<uint64_t> shown_hash(Window w);
    // True when the shown pixels differ from those at the call within the
    // timeout: the program is drawing.
    bool shown_changes(Window w, milliseconds timeout);
    // Waits until the program that owns `w` has handled every event sent to it
    // before this call, however many are queued (a flood of keys takes seconds
    // to drain on a loaded machine); false when the timeout passes first, or at
    // once when the window is gone. The window must be mapped.
    bool wait_events_handled(Window w, milliseconds timeout);
    // Waits until the program that owns `w` has read every event sent to it
    // before this call, mapped or not (SDL answers a _NET_WM_PING as its event
    // loop reads it); false when the timeout passes first.
    bool wait_ping_answered(Window w, milliseconds timeout);
    // The stamp that the next ping wait_ping_answered sends carries.
    long next_ping_stamp() const { return next_ping_; }

    // Real key events through XTest, to whichever window has the focus.
    void tap(unsigned long keysym);
    void tap_with(unsigned long modifier, unsigned long keysym);
    // Types the characters of `text` (ASCII letters, digits, space, Enter as '\n').
    void type(const std::string& text);
    // `count` taps cycling through `keys`, all sent at once with no pause.
    void tap_burst(const std::vector<unsigned long>& keys, int count);
    // Presses (down) and releases of keys, all sent at once with no pause.
    struct KeyEvent {
        unsigned long keysym;
        bool down;
    };
    void send_keys(const std::vector<KeyEvent>& events);
    // The key with this name in the server's keyboard description ("ESC",
    // "AC01"): a place on the keyboard, whatever the layout makes of it.
    std::optional<KeyCode> key_named(const std::string& name);
    void tap_key(KeyCode code);
    // Holds the key down for `d`: the server repeats it if auto-repeat is on.
    void hold(unsigned long keysym, milliseconds d);
    // Turns the server's key auto-repeat on: the first repeat after `delay`,
    // then one every `interval`.
    void set_auto_repeat(milliseconds delay, milliseconds interval);
    void sync();

    // The first image of the window's _NET_WM_ICON; nullopt when it has none.
    std::optional<Icon> window_icon(Window w);

    // The WM_DELETE_WINDOW message a window manager sends for the close button.
    void close_window(Window w);
    // Destroys the window from this client, as `xdotool windowclose` does.
    void destroy_window(Window w);
    void resize(Window w, unsigned width, unsigned height);
    // Iconifies the window: asks the window manager to, or without one does
    // what it would, marking it iconic and unmapping it. True once the window
    // is unmapped, false when it still shows after a timeout.
    bool hide(Window w);
    // Restores it: asks the window manager to activate it, or maps it; true
    // once it is mapped, false when it is not after a timeout.
    bool show(Window w);
    // Lays a window of a color of its own over every pixel of `w` that is on
    // the screen, beyond the window manager's reach (override-redirect); true
    // once it shows, false when it does not after a timeout (or `w` is not on
    // the screen). take_away_cover unmaps and destroys it.
    bool cover(Window w, uint32_t rgb);
    void take_away_cover();
    // Waits for the window's request to become fullscreen; `request` makes
    // it. A window manager grants it; without one this does what it would,
    // covering the screen with the window and marking it so. False when no
    // request came within the timeout.
    bool grant_fullscreen(Window w, const std::function<void()>& request, milliseconds timeout);

private:
    void key(unsigned long keysym, bool down);

    Display* dpy_ = nullptr;
    bool window_manager_ = false;
    Window cover_ = 0;
    // The stamp of this client's next ping: far from the small counters and
    // early server times that a window manager's own pings carry.
    long next_ping_ = 0x6b760001;
};

// What ImagePuts has recorded so far.
struct RecordedPuts {
    long count = 0;
    // While `awaited`, puts are not counted until the answer to the ping with
    // this stamp comes; `answer_seen` once it has.
    bool awaited = false;
    bool answer_seen = false;
    uint32_t stamp = 0;
    unsigned long ping_atom = 0;
};

// Counts the images the X client that owns a window writes (PutImage, and
// MIT-SHM's ShmPutImage), through the server's RECORD extension: each present
// of the program writes its window so, whichever way it presents. The record
// also holds the client's answers to pings (SendEvent), in the order the
// server ran its requests among the puts.
class ImagePuts {
public:
    ImagePuts(const std::string& display, Window owned);
    ~ImagePuts();
    ImagePuts(const ImagePuts&) = delete;
    ImagePuts& operator=(const ImagePuts&) = delete;

    bool ok() const { return context_ != 0; }
    // The puts recorded since the start, the last reset or the awaited answer.
    long count();
    void reset();
    // Sets the count to 0 and counts only the puts the client makes after it
    // answered the _NET_WM_PING with this stamp (XClient::next_ping_stamp,
    // called before the ping is sent): whatever it put before it read the
    // events sent ahead of that ping is left out, however late it is recorded.
    void reset_at_ping_answer(long stamp);
    // Whether the answer reset_at_ping_answer waits for has been recorded.
    bool ping_answer_recorded();

private:
    Display* control_ = nullptr;
    Display* data_ = nullptr;
    unsigned long context_ = 0;
    RecordedPuts recorded_;
};

}  // namespace e2e
