// An X client for looking at and talking to the program's window: finds it,
// types on it through XTest, reads its pixels, and resizes, hides, covers and
// closes it the way a window manager or a user does.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "picture.h"
#include "wait.h"

namespace e2e {

// A window icon as window managers read it from _NET_WM_ICON.
struct Icon {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;  // rows top to bottom, 0xAARRGGBB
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
    // Puts the pointer in the window (unless `warp_pointer` is false) and gives
    // it the keyboard focus, once it is mapped; true once the server says it has the focus, false when that
    // did not happen within the timeout.
    bool focus(Window w, milliseconds timeout = milliseconds(30000), bool warp_pointer = true);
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

}  // namespace e2e
