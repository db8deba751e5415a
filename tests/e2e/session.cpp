/*
 * Brings up an X server, a client connected to it and the program, then finds and focuses the
 * program's window; the first step that fails leaves its message in error_ and ends the setup
 * there. The waiting functions then poll grab() until a picture meets their condition or the
 * timeout runs out.
 */
#include "session.h"

#include <X11/keysym.h>

namespace e2e {

Session::Session(const std::string& program, Child::Input input,
                 const std::function<bool(const std::string& display)>& prepare) {
    xvfb_ = std::make_unique<Xvfb>();
    if (!xvfb_->running()) {
        error_ = xvfb_->error();
        return;
    }
    // Runs before the client connects and the program starts, so both meet a server already set
    // up.
    if (prepare && !prepare(xvfb_->display())) {
        error_ = "setting up the X server on " + xvfb_->display() + " failed";
        return;
    }
    client_ = std::make_unique<XClient>(xvfb_->display());
    if (!client_->connected()) {
        error_ = "cannot connect to Xvfb on " + xvfb_->display();
        return;
    }
    child_ = std::make_unique<Child>(program, xvfb_->display(), input);
    if (!child_->started()) {
        error_ = "cannot start " + program;
        return;
    }
    const auto found = client_->find_window(kWindowTitle, kStartTimeout);
    if (!found) {
        error_ = "no window titled KAVORT appeared; standard error: " + child_->errors();
        return;
    }
    window_ = *found;
    client_->focus(window_);
}

std::optional<Picture> Session::wait_picture(const std::function<bool(const Picture&)>& want,
                                             milliseconds timeout) {
    std::optional<Picture> seen;
    const bool found = wait_until(
        [&] {
            seen = grab();
            return seen && want(*seen);
        },
        timeout, milliseconds(5));
    // After a timeout `seen` may still hold the last picture grabbed, one that `want` refused.
    return found ? seen : std::nullopt;
}

std::optional<Picture> Session::wait_change(const Picture& before, milliseconds timeout) {
    return wait_picture([&](const Picture& p) { return !(p == before); }, timeout);
}

// Counts grabs that differ from the one before, not frames: of frames A, B, C, grabs of A and C
// alone make one change. A failed grab keeps `last` for the next comparison.
bool Session::wait_changes(int changes, milliseconds timeout) {
    std::optional<Picture> last = grab();
    int seen = 0;
    return wait_until(
        [&] {
            auto p = grab();
            if (p && last && !(*p == *last)) ++seen;
            if (p) last = std::move(p);
            return seen >= changes;
        },
        timeout, milliseconds(10));
}

std::optional<Picture> Session::wait_still(milliseconds quiet, milliseconds timeout) {
    std::optional<Picture> last;
    auto since = Clock::now();
    const bool found = wait_until(
        [&] {
            auto p = grab();
            if (!p) return false;
            // The first picture and each differing one restart the quiet time; a failed grab does
            // not, so `timeout` has to be longer than `quiet`.
            if (!last || !(*p == *last)) {
                last = std::move(p);
                since = Clock::now();
                return false;
            }
            return Clock::now() - since >= quiet;
        },
        timeout, milliseconds(20));
    return found ? last : std::nullopt;
}

bool Session::wait_title(milliseconds timeout) {
    return wait_picture([](const Picture& p) { return p == title_picture(); }, timeout).has_value();
}

std::optional<Picture> Session::start_animation() {
    if (!wait_title()) return std::nullopt;
    client_->tap(XK_Return);
    return wait_picture([](const Picture& p) { return title_gone(p) && animated(p); });
}

const Picture& title_picture() {
    static const Picture title = render_texts(title_texts());
    return title;
}

// Gone means fewer than half of the title's text pixels are still gray: of 1000, 499 pass and 500
// do not. The picture must be at least as large as the title's, as both share the index.
bool title_gone(const Picture& p) {
    const Picture& title = title_picture();
    int text = 0;
    int still = 0;
    for (size_t i = 0; i < title.rgb.size(); ++i) {
        if (title.rgb[i] == 0) continue;
        ++text;
        still += p.rgb[i] == kTextGray;
    }
    return still * 2 < text;
}

bool animated(const Picture& p, int min_lit) { return lit_count(p) >= min_lit && non_default_pixels(p) == 0; }

}  // namespace e2e
