// The program running in an Xvfb of its own, with its window found and given
// the keyboard focus: the starting point of every end-to-end test and tool.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "picture.h"
#include "x_session.h"

namespace e2e {

inline constexpr char kWindowTitle[] = "KAVORT";
// A frame lasts one step of the clock.
inline constexpr double kFramesPerSecond = core::kTicksPerSecond;

// Limits that only tell a hang from a delay: the tests must pass on two cores
// shared with other tests, under the sanitizers too.
inline constexpr milliseconds kStartTimeout{60000};
inline constexpr milliseconds kPictureTimeout{30000};

// The X server a session starts, and which of its screens DISPLAY names.
struct SessionSetup {
    XvfbSetup xvfb;
    int screen = 0;
    Child::Input input = Child::Input::kDevNull;
    // When set: the program's DISPLAY, given the server's (":N"), e.g. a
    // relay's TCP display in front of it. The test's own client stays direct.
    std::function<std::string(const std::string&)> program_display;
    // When set: runs before the program starts, given the server's display
    // (":N"), to set the server up; false from it is an error.
    std::function<bool(const std::string&)> prepare;
    // The program's arguments and NAME=value entries added to its environment
    // (a program run through a loader, wine for one).
    std::vector<std::string> args = {};
    std::vector<std::string> environment = {};
    // Whether the pointer is put in the middle of the window as it gets the
    // focus. Not for a program that ends when the pointer moves (a screen
    // saver): its window may not have its final place yet.
    bool warp_pointer = true;
};

class Session {
public:
    // Starts Xvfb and the program; check ok() and error() afterwards.
    explicit Session(const std::string& program, Child::Input input = Child::Input::kDevNull);
    Session(const std::string& program, const SessionSetup& setup);

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    Child& child() { return *child_; }
    XClient& x() { return *client_; }
    Window window() const { return window_; }
    pid_t xvfb_pid() const { return xvfb_->pid(); }
    // DISPLAY as the program got it.
    const std::string& display() const { return display_; }

    std::optional<Picture> grab() { return client_->grab(window_); }
    // The first picture that satisfies `want`, polled until the timeout.
    std::optional<Picture> wait_picture(const std::function<bool(const Picture&)>& want,
                                        milliseconds timeout = kPictureTimeout);
    // The next picture that differs from `before`.
    std::optional<Picture> wait_change(const Picture& before, milliseconds timeout = kPictureTimeout);
    // Waits for the title screen, exactly as the font draws its texts.
    bool wait_title(milliseconds timeout = kPictureTimeout);
    // Waits until the shown picture has changed `changes` times. Each change
    // needs a frame of its own, so at least that many frames were drawn since
    // the call, however slowly the machine let them come.
    bool wait_changes(int changes, milliseconds timeout = kPictureTimeout);
    // The picture once it has stayed the same for `quiet`.
    std::optional<Picture> wait_still(milliseconds quiet, milliseconds timeout = kPictureTimeout);
    // Title screen, Enter, and the first frames of lines: the animation runs.
    std::optional<Picture> start_animation();

private:
    std::string error_;
    std::string display_;
    std::unique_ptr<Xvfb> xvfb_;
    std::unique_ptr<XClient> client_;
    std::unique_ptr<Child> child_;
    Window window_ = 0;
};

// The title screen as the window must show it.
const Picture& title_picture();
// What a window of width x height must show for picture p: the picture
// through the program's own scaler, from the indexes of its default colors.
Image scaled_picture(const Picture& p, int width, int height);
// Pixels that differ; -1 for images of different sizes.
int differing_pixels(const Image& a, const Image& b);

// True once the title's text is gone: under half of its lit pixels still lit in gray.
bool title_gone(const Picture& p);
// Lines only in default colors, and at least `min_lit` of their pixels.
bool animated(const Picture& p, int min_lit = 200);

}  // namespace e2e
