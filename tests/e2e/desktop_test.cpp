// The program among the rest of a desktop: the screen saver it holds off in
// full screen only (the calls to a stand-in screen saver on a session bus of
// the test's own, and the X server's own screen saver), the pointer it hides
// in full screen while it rests, the window's class, and the window's size
// and place under a real window manager (openbox).
// gtest before the X headers: Xlib defines None.
#include "e2e_test.h"
#include "program_wrapper.h"
#include "wayland_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/scrnsaver.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {
namespace {

// The program's full path as PATH finds it, empty when it is not there.
std::string find_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

// A session bus of the test's own with the stand-in screen saver on it; the
// calls it answered, one line each (tests/e2e/screensaver_standin.cpp).
class ScreenSaverBus {
public:
    explicit ScreenSaverBus(bool standin) {
        std::string pattern = (std::filesystem::temp_directory_path() / "kavort-bus-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            error_ = "mkdtemp failed";
            return;
        }
        dir_ = pattern;
        address_ = "unix:path=" + dir_ + "/bus";
        const std::string daemon = find_program("dbus-daemon");
        if (daemon.empty()) {
            error_ = "no dbus-daemon (is the dbus-daemon package installed?)";
            return;
        }
        Child::Streams bus;
        bus.args = {"--session", "--nofork", "--nopidfile", "--address=" + address_};
        daemon_ = std::make_unique<Child>(daemon, "", bus);
        if (!wait_until([&] { return socket_accepts(dir_ + "/bus"); }, kStartTimeout)) {
            error_ = "the session bus did not start: " + daemon_->errors();
            return;
        }
        if (!standin) return;
        Child::Streams streams;
        streams.environment = {"DBUS_SESSION_BUS_ADDRESS=" + address_};
        standin_ = std::make_unique<Child>(KAVORT_SCREENSAVER_STANDIN, "", streams);
        if (!wait_until([&] { return standin_->output().starts_with("ready\n"); }, kStartTimeout)) {
            error_ = "the stand-in screen saver did not start: " + standin_->errors();
        }
    }
    ~ScreenSaverBus() {
        standin_.reset();
        daemon_.reset();
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }

    bool running() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& address() const { return address_; }

    // The calls so far, each a line of tab-separated words.
    std::vector<std::vector<std::string>> calls() const {
        std::vector<std::vector<std::string>> out;
        std::stringstream lines(log());
        std::string line;
        std::getline(lines, line);  // ready
        while (std::getline(lines, line)) {
            std::vector<std::string> words;
            std::stringstream fields(line);
            for (std::string word; std::getline(fields, word, '\t');) words.push_back(word);
            out.push_back(words);
        }
        return out;
    }
    // The calls of one method.
    std::vector<std::vector<std::string>> calls_of(const std::string& method) const {
        std::vector<std::vector<std::string>> out;
        for (auto& call : calls()) {
            if (!call.empty() && call[0] == method) out.push_back(call);
        }
        return out;
    }
    std::string log() const { return standin_ ? standin_->output() : ""; }

private:
    std::string dir_, address_, error_;
    std::unique_ptr<Child> daemon_, standin_;
};

// The state of the X server's screen saver: ScreenSaverOn, Off or Disabled.
int x_screen_saver_state(Display* display) {
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    int state = -1;
    if (info != nullptr && XScreenSaverQueryInfo(display, DefaultRootWindow(display), info) != 0) {
        state = info->state;
    }
    XFree(info);
    return state;
}

// What holds the screen saver off in full screen: the desktop's through D-Bus
// when a screen saver is on the session bus, the X server's own otherwise.
class ScreenSaver : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        bus_ = std::make_unique<ScreenSaverBus>(GetParam());
        ASSERT_TRUE(bus_->running()) << bus_->error();
        setenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().c_str(), 1);
    }
    std::unique_ptr<ScreenSaverBus> bus_;
};

INSTANTIATE_TEST_SUITE_P(Bus, ScreenSaver, ::testing::Values(true, false), [](const auto& param_info) {
    return std::string(param_info.param ? "DesktopScreenSaver" : "XScreenSaverOnly");
});

// In a window the screen saver is left alone. Full screen holds it off: the
// desktop's with Inhibit in the program's name and a reason of its own, and
// UnInhibit of the same cookie on leaving; without one, the X server's, which
// then stays off however long no key is pressed.
TEST_P(ScreenSaver, HeldOffInFullScreenOnlyAndInTheProgramsName) {
    const bool desktop = GetParam();
    ScreenSaverBus& bus = *bus_;
    START_PROGRAM(s);
    ASSERT_TRUE(s.wait_title());
    Display* d = s.x().display();
    int event_base = 0, error_base = 0;
    ASSERT_TRUE(XScreenSaverQueryExtension(d, &event_base, &error_base)) << "no MIT-SCREEN-SAVER in Xvfb";
    // The X screen saver comes on after a second without input.
    XSetScreenSaver(d, 1, 0, DontPreferBlanking, AllowExposures);
    s.x().sync();

    // SDL's own inhibition would have been made as its video started, before the title showed.
    EXPECT_TRUE(bus.calls_of("Inhibit").empty()) << "inhibited in a window:\n" << bus.log();
    EXPECT_TRUE(wait_until([&] { return x_screen_saver_state(d) == ScreenSaverOn; }, kPictureTimeout))
        << "the X screen saver did not come on in a window";

    ASSERT_TRUE(s.x().grant_fullscreen(
        s.window(), [&] { s.x().tap_with(XK_Alt_L, XK_Return); }, kPictureTimeout))
        << "no request for fullscreen";
    std::vector<std::string> inhibit;
    if (desktop) {
        ASSERT_TRUE(wait_until([&] { return !bus.calls_of("Inhibit").empty(); }, kPictureTimeout))
            << "not inhibited in full screen:\n"
            << bus.log();
        ASSERT_EQ(bus.calls_of("Inhibit").size(), 1u) << bus.log();
        inhibit = bus.calls_of("Inhibit")[0];
        ASSERT_EQ(inhibit.size(), 4u) << bus.log();
        EXPECT_EQ(inhibit[1], "KAVORT");
        EXPECT_NE(inhibit[2], "") << "no reason given";
        EXPECT_NE(inhibit[2], "Playing a game") << "SDL's default reason";
    } else {
        // Longer than the timeout: had it not been suspended, it would have come on.
        sleep_for(milliseconds(3000));
        EXPECT_NE(x_screen_saver_state(d), ScreenSaverOn) << "the X screen saver came on in full screen";
    }

    s.x().tap_with(XK_Alt_L, XK_Return);
    if (desktop) {
        EXPECT_TRUE(wait_until([&] { return !bus.calls_of("UnInhibit").empty(); }, kPictureTimeout))
            << "not released on leaving full screen:\n"
            << bus.log();
        const auto uninhibit = bus.calls_of("UnInhibit");
        ASSERT_EQ(uninhibit.size(), 1u) << bus.log();
        EXPECT_EQ(uninhibit[0].at(1), inhibit.at(3)) << "released another cookie than it was given";
        EXPECT_EQ(bus.calls_of("Inhibit").size(), 1u) << bus.log();
    }
    EXPECT_TRUE(wait_until([&] { return x_screen_saver_state(d) == ScreenSaverOn; }, kPictureTimeout))
        << "the X screen saver did not come on after full screen";
    EXPECT_TRUE(s.child().running());
}

// The session bus processes (dbus-daemon, dbus-launch) started for the X
// display `display`: libdbus's autolaunch passes its environment on to them.
std::vector<pid_t> bus_processes_for(const std::string& display) {
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream comm(entry.path() / "comm");
        std::string command;
        std::getline(comm, command);
        if (command != "dbus-daemon" && command != "dbus-launch") continue;
        std::ifstream environ(entry.path() / "environ");
        for (std::string variable; std::getline(environ, variable, '\0');) {
            if (variable == "DISPLAY=" + display) found.push_back(std::stoi(name));
        }
    }
    return found;
}

// With no session bus (DBUS_SESSION_BUS_ADDRESS unset and no user bus in the
// runtime folder) there is nobody to tell, and the program starts none:
// libdbus, through SDL, would run dbus-launch --autolaunch (dbus-x11, in the
// test packages), which leaves a dbus-daemon running and writes ~/.dbus.
// Full screen holds off the X screen saver alone then.
TEST(NoSessionBus, NoneStartedAndFullScreenHoldsOffTheXScreenSaverAlone) {
    ProgramWrapper wrapper(KAVORT_PROGRAM, "",
                           "unset DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR\n"
                           "HOME=\"$(dirname \"$0\")/home\"; export HOME; mkdir -p \"$HOME\"");
    ASSERT_FALSE(wrapper.script().empty());
    Session s(wrapper.script());
    ASSERT_TRUE(s.ok()) << s.error();
    ASSERT_TRUE(s.wait_title());
    Display* d = s.x().display();
    XSetScreenSaver(d, 1, 0, DontPreferBlanking, AllowExposures);
    s.x().sync();
    ASSERT_TRUE(s.x().grant_fullscreen(
        s.window(), [&] { s.x().tap_with(XK_Alt_L, XK_Return); }, kPictureTimeout))
        << "no request for fullscreen";
    // Longer than the timeout: had it not been suspended, it would have come on.
    sleep_for(milliseconds(3000));
    EXPECT_NE(x_screen_saver_state(d), ScreenSaverOn) << "the X screen saver came on in full screen";
    s.x().tap_with(XK_Alt_L, XK_Return);
    EXPECT_TRUE(wait_until([&] { return x_screen_saver_state(d) == ScreenSaverOn; }, kPictureTimeout))
        << "the X screen saver did not come on after full screen";

    s.x().close_window(s.window());
    const auto status = s.child().wait_exit(milliseconds(30000));
    ASSERT_TRUE(status) << "still running after the window was closed";
    EXPECT_EQ(*status, 0) << s.child().errors();
    const std::vector<pid_t> started = bus_processes_for(s.display());
    for (pid_t pid : started) kill(pid, SIGTERM);
    EXPECT_TRUE(started.empty()) << started.size() << " session bus processes started and left running";
    EXPECT_FALSE(std::filesystem::exists(wrapper.file("home/.dbus"))) << "~/.dbus written";
}

// Full screen ended by another client, as a window manager's key binding or
// `wmctrl -b remove,fullscreen` ends it: a _NET_WM_STATE remove request to the
// root window, which the window manager carries out; without one the test
// does what it would, the state taken off and the window put back at 640 x 480.
void end_fullscreen_from_outside(XClient& x, Window w) {
    Display* d = x.display();
    const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
    const Atom fullscreen = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
    if (x.window_manager()) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = state;
        e.xclient.format = 32;
        e.xclient.data.l[0] = 0;  // _NET_WM_STATE_REMOVE
        e.xclient.data.l[1] = static_cast<long>(fullscreen);
        e.xclient.data.l[3] = 2;  // from a pager, a tool of the user's
        XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    } else {
        XChangeProperty(d, w, state, XA_ATOM, 32, PropModeReplace, nullptr, 0);
        XMoveResizeWindow(d, w, 100, 100, 640, 480);
    }
    x.sync();
}

// The X screen saver set to come on after a second without input.
void quick_screen_saver(XClient& x) {
    XSetScreenSaver(x.display(), 1, 0, DontPreferBlanking, AllowExposures);
    x.sync();
}

// Alt+Enter and its request granted; true once the X screen saver has stayed
// off for longer than it takes to come on.
bool fullscreen_holds_off_the_screen_saver(Session& s) {
    if (!s.x().grant_fullscreen(
            s.window(), [&] { s.x().tap_with(XK_Alt_L, XK_Return); }, kPictureTimeout)) {
        ADD_FAILURE() << "no request for fullscreen";
        return false;
    }
    sleep_for(milliseconds(3000));
    return x_screen_saver_state(s.x().display()) != ScreenSaverOn;
}

bool screen_saver_comes_on(Session& s) {
    return wait_until([&] { return x_screen_saver_state(s.x().display()) == ScreenSaverOn; },
                      kPictureTimeout);
}

// Full screen left by another client's hand: the program follows the
// window's real state, so the X screen saver is let go at once, and the next
// Alt+Enter asks for full screen again (not to leave the one it thought it had).
TEST(FullScreenState, EndedByAnotherClientLetsTheScreenSaverGoAndAltEnterGoesBack) {
    START_PROGRAM(s);
    ASSERT_TRUE(s.wait_title());
    quick_screen_saver(s.x());
    ASSERT_TRUE(fullscreen_holds_off_the_screen_saver(s)) << "the X screen saver came on in full screen";
    end_fullscreen_from_outside(s.x(), s.window());
    EXPECT_TRUE(screen_saver_comes_on(s))
        << "the X screen saver is still held off after full screen was ended";
    EXPECT_TRUE(fullscreen_holds_off_the_screen_saver(s)) << "the next Alt+Enter did not hold it off again";
    EXPECT_TRUE(s.child().running()) << s.child().errors();
}

// The window manager going away in full screen (`openbox --exit`) puts the
// window back at its old size, the state it wrote left behind: that is no full
// screen, and the X screen saver is let go.
TEST(FullScreenState, EndedByTheWindowManagerGoingAwayLetsTheScreenSaverGo) {
    SessionSetup setup;
    setup.xvfb.window_manager = true;
    Session s(KAVORT_PROGRAM, setup);
    ASSERT_TRUE(s.ok()) << s.error();
    ASSERT_TRUE(s.wait_title());
    quick_screen_saver(s.x());
    ASSERT_TRUE(fullscreen_holds_off_the_screen_saver(s)) << "the X screen saver came on in full screen";
    Child::Streams streams(Child::Input::kDevNull);
    streams.args = {"--exit"};
    Child exit_openbox("/usr/bin/openbox", s.display(), streams);
    ASSERT_TRUE(exit_openbox.wait_exit(milliseconds(30000)));
    EXPECT_TRUE(screen_saver_comes_on(s))
        << "the X screen saver is still held off after the window manager went";
    EXPECT_TRUE(s.child().running()) << s.child().errors();
}

// With no window manager nobody grants full screen: Alt+Enter leaves a window,
// and the X screen saver comes on as for any window.
TEST(FullScreenState, NotGrantedWithoutAWindowManagerHoldsNothingOff) {
    SessionSetup setup;
    setup.xvfb.window_manager = false;
    Session s(KAVORT_PROGRAM, setup);
    ASSERT_TRUE(s.ok()) << s.error();
    ASSERT_TRUE(s.wait_title());
    quick_screen_saver(s.x());
    s.x().tap_with(XK_Alt_L, XK_Return);
    ASSERT_TRUE(s.x().wait_events_handled(s.window(), kPictureTimeout));
    EXPECT_TRUE(screen_saver_comes_on(s))
        << "the X screen saver is held off for a window that never became full screen";
}

// Whether the pointer shows: the cursor the server draws has a pixel that is not transparent.
bool pointer_shown(Display* display) {
    XFixesCursorImage* cursor = XFixesGetCursorImage(display);
    if (cursor == nullptr) return false;
    bool shown = false;
    for (size_t i = 0; i < static_cast<size_t>(cursor->width) * cursor->height && !shown; ++i) {
        shown = (cursor->pixels[i] >> 24) != 0;
    }
    XFree(cursor);
    return shown;
}

// The pointer moved by the XTest extension, as a mouse moves it.
void move_pointer(Display* display, int step) {
    XTestFakeMotionEvent(display, DefaultScreen(display), 100 + step % 2 * 40, 100, CurrentTime);
    XSync(display, False);
}

// In full screen the pointer is hidden; a move shows it, a rest hides it
// again. In a window it shows, resting or not.
TEST(Pointer, HiddenInFullScreenWhileItRests) {
    START_PROGRAM(s);
    ASSERT_TRUE(s.wait_title());
    Display* d = s.x().display();
    int event_base = 0, error_base = 0;
    ASSERT_TRUE(XFixesQueryExtension(d, &event_base, &error_base)) << "no XFIXES in Xvfb";
    EXPECT_TRUE(pointer_shown(d)) << "no pointer in a window";

    ASSERT_TRUE(s.x().grant_fullscreen(
        s.window(), [&] { s.x().tap_with(XK_Alt_L, XK_Return); }, kPictureTimeout))
        << "no request for fullscreen";
    EXPECT_TRUE(wait_until([&] { return !pointer_shown(d); }, kPictureTimeout))
        << "the pointer shows in full screen";

    // Kept moving, the pointer shows however slowly the program answers.
    int step = 0;
    EXPECT_TRUE(wait_until(
        [&] {
            move_pointer(d, ++step);
            return pointer_shown(d);
        },
        kPictureTimeout, milliseconds(50)))
        << "a moved pointer stays hidden";
    EXPECT_TRUE(wait_until([&] { return !pointer_shown(d); }, kPictureTimeout))
        << "a resting pointer stays shown in full screen";

    s.x().tap_with(XK_Alt_L, XK_Return);
    EXPECT_TRUE(wait_until([&] { return pointer_shown(d); }, kPictureTimeout))
        << "no pointer after leaving full screen";
    // Longer than the rest that hides it in full screen.
    sleep_for(milliseconds(4000));
    EXPECT_TRUE(pointer_shown(d)) << "a resting pointer was hidden in a window";
    EXPECT_TRUE(s.child().running());
}

// Desktops match a window with its desktop entry (name, icon) by the window's
// class: the program's is the entry's name.
TEST(Desktop, WindowClassIsTheDesktopEntrysName) {
    START_PROGRAM(s);
    XClassHint hint{};
    ASSERT_NE(XGetClassHint(s.x().display(), s.window(), &hint), 0) << "the window has no WM_CLASS";
    const std::string name = hint.res_name, klass = hint.res_class;
    XFree(hint.res_name);
    XFree(hint.res_class);
    EXPECT_EQ(klass, KAVORT_APP_ID);
    EXPECT_EQ(name, KAVORT_APP_ID);
}

// ---- under a window manager -------------------------------------------------

// Four CARDINALs of a window's property; nullopt when it has none.
std::optional<std::vector<long>> cardinals(Display* display, Window window, const char* name) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display, name, False);
    if (XGetWindowProperty(display, window, property, 0, 4, False, XA_CARDINAL, &actual, &format, &count,
                           &after, &data) != Success ||
        actual != XA_CARDINAL || format != 32 || count != 4) {
        if (data != nullptr) XFree(data);
        return std::nullopt;
    }
    const auto* values = reinterpret_cast<const long*>(data);
    std::vector<long> out(values, values + 4);
    XFree(data);
    return out;
}

struct WorkAreaCase {
    const char* name;
    int width, height;
    int panel;
};

class WorkArea : public ::testing::TestWithParam<WorkAreaCase> {};

INSTANTIATE_TEST_SUITE_P(Openbox, WorkArea,
                         ::testing::Values(WorkAreaCase{"SmallerThanThePicture", 640, 400, 0},
                                           WorkAreaCase{"TwiceThePictureAndTheFrame", 1280, 1024, 0},
                                           WorkAreaCase{"PanelLeavesRoomForOnce", 1280, 1024, 48}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The window is the largest whole multiple of 640 x 480 that fits the work
// area with the window manager's frame around it (on a smaller work area, the
// largest 4:3 size), window and frame in the middle of the work area; it
// cannot be made smaller than the picture can be made out at.
TEST_P(WorkArea, WindowAndFrameFitTheWorkAreaAndSitInItsMiddle) {
    const WorkAreaCase& c = GetParam();
    // Openbox with its own configuration (title bars), replacing any other
    // window manager, and a panel along the top when the case has one.
    std::unique_ptr<WindowManager> wm;
    SessionSetup setup;
    setup.xvfb.width = c.width;
    setup.xvfb.height = c.height;
    setup.prepare = [&](const std::string& display) {
        WindowManagerSetup openbox;
        openbox.config.clear();
        openbox.replace = true;
        openbox.panel = c.panel;
        wm = std::make_unique<WindowManager>(display, openbox);
        return wm->running();
    };
    ::e2e::Session s(KAVORT_PROGRAM, setup);
    // The window manager and its panel go before the X server does.
    struct StopFirst {
        std::unique_ptr<WindowManager>& wm;
        ~StopFirst() { wm.reset(); }
    } stop_first{wm};
    ASSERT_TRUE(s.ok()) << s.error() << (wm ? " " + wm->error() : "");
    Display* d = s.x().display();
    const Window root = DefaultRootWindow(d);
    // Shown once it shows the title at whatever size it has.
    std::optional<Image> shown;
    ASSERT_TRUE(wait_until(
        [&] {
            shown = s.x().grab_window(s.window());
            return shown && differing_pixels(
                                *shown, scaled_picture(title_picture(), shown->width, shown->height)) == 0;
        },
        kPictureTimeout, milliseconds(50)))
        << "no title; standard error: " << s.child().errors();
    std::optional<std::vector<long>> frame;
    ASSERT_TRUE(
        wait_until([&] { return (frame = cardinals(d, s.window(), "_NET_FRAME_EXTENTS")).has_value(); },
                   kPictureTimeout))
        << "openbox did not frame the window";
    const auto area = cardinals(d, root, "_NET_WORKAREA");
    ASSERT_TRUE(area);
    const long left = (*frame)[0], right = (*frame)[1], top = (*frame)[2], bottom = (*frame)[3];
    const long area_x = (*area)[0], area_y = (*area)[1], area_w = (*area)[2], area_h = (*area)[3];
    ASSERT_GT(top, 0) << "openbox gave the window no title bar";
    EXPECT_EQ(area_y, c.panel);

    XWindowAttributes a{};
    int x = 0, y = 0;
    Window child = 0;
    ASSERT_NE(XGetWindowAttributes(d, s.window(), &a), 0);
    ASSERT_TRUE(XTranslateCoordinates(d, s.window(), root, 0, 0, &x, &y, &child));
    const long room_w = area_w - left - right, room_h = area_h - top - bottom;
    const long scale = std::min(room_w / 640, room_h / 480);
    const std::string seen = std::to_string(a.width) + " x " + std::to_string(a.height) + " at " +
                             std::to_string(x) + ", " + std::to_string(y) + "; room for " +
                             std::to_string(room_w) + " x " + std::to_string(room_h);
    if (scale >= 1) {
        EXPECT_EQ(a.width, 640 * scale) << seen;
        EXPECT_EQ(a.height, 480 * scale) << seen;
    } else {
        EXPECT_LE(a.width, room_w) << seen;
        EXPECT_LE(a.height, room_h) << seen;
        EXPECT_TRUE(room_w - a.width < 4 || room_h - a.height < 3) << "not the largest that fits: " << seen;
        EXPECT_LE(std::abs(a.width * 3 - a.height * 4), 4) << "not 4:3: " << seen;
    }
    // The frame's gaps to the work area's edges, each side against the other.
    const long gap_left = x - left - area_x, gap_right = area_x + area_w - (x + a.width + right);
    const long gap_top = y - top - area_y, gap_bottom = area_y + area_h - (y + a.height + bottom);
    EXPECT_GE(gap_left, 0) << seen;
    EXPECT_GE(gap_top, 0) << seen;
    EXPECT_LE(std::abs(gap_left - gap_right), 1) << seen;
    EXPECT_LE(std::abs(gap_top - gap_bottom), 1)
        << "top " << gap_top << ", bottom " << gap_bottom << ": " << seen;

    XSizeHints hints{};
    long supplied = 0;
    ASSERT_NE(XGetWMNormalHints(d, s.window(), &hints, &supplied), 0);
    ASSERT_NE(hints.flags & PMinSize, 0) << "no minimum size";
    // A quarter of the picture each way, the smallest it can still be made out at.
    EXPECT_EQ(hints.min_width, 160);
    EXPECT_EQ(hints.min_height, 120);
}

}  // namespace
}  // namespace e2e
