/*
 * Brings up an X server, a client of the test's own and then the program, and offers waits that
 * poll the program's window. Construction stops at the first step that fails and leaves the reason
 * in error_. The objects of later steps then stay null, so ok() must be checked before using
 * accessors that dereference them. The waits grab through the client inside a wait_until
 * predicate, so a failed grab costs one round and does not end the wait. The free functions build
 * expected pictures or judge a picture by its pixels.
 */
#include "session.h"

#include <X11/keysym.h>

#include <memory>

#include "core/output.h"

namespace e2e {

Session::Session(const std::string& program, Child::Input input)
    : Session(program, SessionSetup{XvfbSetup{}, 0, input, nullptr, nullptr}) {}

Session::Session(const std::string& program, const SessionSetup& setup) {
    xvfb_ = std::make_unique<Xvfb>(setup.xvfb);
    if (!xvfb_->running()) {
        error_ = xvfb_->error();
        return;
    }
    display_ = xvfb_->display();
    if (setup.prepare && !setup.prepare(xvfb_->display())) {
        error_ = "setting up the X server on " + xvfb_->display() + " failed";
        return;
    }
    // Screen 0 is the default and needs no suffix. With screen 1 on ":5", display_ becomes ":5.1".
    // The prepare callback above has already run with the plain server name.
    if (setup.screen != 0) {
        // Appended piece by piece: GCC 12 warns (-Wrestrict) on "." + to_string at -O3.
        display_ += '.';
        display_ += std::to_string(setup.screen);
    }
    client_ = std::make_unique<XClient>(display_);
    if (!client_->connected()) {
        error_ = "cannot connect to Xvfb on " + display_;
        return;
    }
    // The test's client is already connected at this point, so a display returned here changes
    // only where the program connects.
    const std::string program_display = setup.program_display ? setup.program_display(display_) : display_;
    if (program_display.empty()) {
        error_ = "no display for the program";
        return;
    }
    Child::Streams streams(setup.input);
    streams.args = setup.args;
    streams.environment = setup.environment;
    child_ = std::make_unique<Child>(program, program_display, streams);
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
    if (!client_->focus(window_, milliseconds(30000), setup.warp_pointer))
        error_ = "the window never got the keyboard focus";
}

std::optional<Picture> Session::wait_picture(const std::function<bool(const Picture&)>& want,
                                             milliseconds timeout) {
    // Kept outside the predicate so that the caller gets the very picture that was accepted, not a
    // later grab. After a timeout it may hold a rejected picture, hence the nullopt below.
    std::optional<Picture> seen;
    const bool found = wait_until(
        [&] {
            seen = grab();
            return seen && want(*seen);
        },
        timeout, milliseconds(5));
    return found ? seen : std::nullopt;
}

std::optional<Picture> Session::wait_change(const Picture& before, milliseconds timeout) {
    return wait_picture([&](const Picture& p) { return !(p == before); }, timeout);
}

bool Session::wait_changes(int changes, milliseconds timeout) {
    // The baseline for the first comparison. If this grab fails, the first one that succeeds
    // becomes the baseline and is not counted. Grabs of A, A, B, A give two changes. Changes that
    // fall between two polls merge, so the count can be too low but never too high.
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
            // A first or different picture restarts the quiet period. A failed grab returns
            // earlier and leaves both the picture and its start time alone. The timeout has to be
            // longer than `quiet`, since the clock starts only at the first successful grab.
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
    // A blank frame between the title and the lines already passes title_gone; animated also asks
    // for enough lit pixels, so such a frame is not returned.
    return wait_picture([](const Picture& p) { return title_gone(p) && animated(p); });
}

const Picture& title_picture() {
    // Rendered once, on the first call; the reference stays valid for the later ones.
    static const Picture title = render_texts(title_texts());
    return title;
}

bool title_gone(const Picture& p) {
    const Picture& title = title_picture();
    int text = 0;
    int still = 0;
    for (size_t i = 0; i < title.rgb.size(); ++i) {
        // Only pixels lit in the title are looked at, so lines drawn elsewhere do not matter. With
        // 1000 such pixels, 499 still gray means gone (998 < 1000), while 500 does not. `p` must
        // have at least as many pixels as the title.
        if (title.rgb[i] == 0) continue;
        ++text;
        still += p.rgb[i] == kTextGray;
    }
    return still * 2 < text;
}

Image scaled_picture(const Picture& p, int width, int height) {
    auto screen = std::make_unique<core::Screen>();
    core::screen_reset(*screen);
    for (int y = 0; y < kHeight; ++y) {
        // Goes back from colors to palette indexes, the form the presenter takes; the mask keeps
        // each one within 0 to 15.
        for (int x = 0; x < kWidth; ++x)
            screen->pixels[y][x] = static_cast<uint8_t>(default_index(p.at(x, y)) & 15);
    }
    auto presenter = std::make_unique<core::Presenter>();
    core::presenter_reset(*presenter);
    Image out{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height))};
    auto rects = std::make_unique<core::Rect[]>(core::kMaxRects);
    // Each output pixel is one 32-bit word, so a row takes width * 4 bytes, 2560 for a width of
    // 640. The rectangles are required by the call but not used afterwards.
    core::present_screen(*screen, *presenter,
                         core::OutputPixels{reinterpret_cast<uint8_t*>(out.rgb.data()), width * 4, width,
                                            height, core::kRgb888},
                         rects.get());
    return out;
}

int differing_pixels(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    int n = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) n += a.rgb[i] != b.rgb[i];
    return n;
}

bool animated(const Picture& p, int min_lit) { return lit_count(p) >= min_lit && non_default_pixels(p) == 0; }

}  // namespace e2e
