// How the program ends: Esc after the batch; at once from every wait by the
// window's close button, Ctrl+C, Ctrl+Break or the window's destruction; with
// status 1 when the display goes away; and the refusal when there is none.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "e2e_test.h"

namespace e2e {
namespace {

bool gone(Session& s) {
    return wait_until([&] { return !s.x().window_exists(s.window()); }, milliseconds(30000));
}

TEST(Exit, EscEndsTheProgramWithinABatch) {
    START_PROGRAM(s);
    ASSERT_TRUE(s.start_animation());
    s.x().tap(XK_Escape);
    // The pictures with lines shown from the tap until the program ends, at
    // most one a frame: a present made just before the tap may show after it,
    // the first look at the events after the tap reads Esc and shows the frame
    // it is in, and that frame's batch has at most nine frames left: eleven in
    // all. On a loaded machine the grabs miss frames, which only lowers the
    // count; the time Esc takes tells nothing there, as frames then start late.
    int pictures = 0;
    std::optional<Picture> last = s.grab();
    std::optional<int> status;
    wait_until(
        [&] {
            status = s.child().wait_exit(milliseconds(0));
            if (status) return true;
            auto p = s.grab();
            if (p && last && !(*p == *last) && lit_count(*p) > 0) ++pictures;
            if (p) last = std::move(p);
            return false;
        },
        milliseconds(30000), milliseconds(2));
    ASSERT_TRUE(status) << "still running after Esc";
    std::printf("%d pictures after Esc\n", pictures);
    EXPECT_EQ(*status, 0) << "standard error: " << s.child().errors();
    EXPECT_LE(pictures, 11) << "frames went on after the batch Esc was read in";
    EXPECT_TRUE(gone(s)) << "the window is still there";
    EXPECT_EQ(s.child().output(), title_output());
}

enum class Waiting { kTitle, kPause, kAnimation };

const char* name_of(Waiting w) {
    switch (w) {
        case Waiting::kTitle:
            return "FromTheTitleScreen";
        case Waiting::kPause:
            return "FromThePause";
        case Waiting::kAnimation:
            return "FromTheAnimation";
    }
    return "";
}

void PrintTo(Waiting w, std::ostream* out) { *out << name_of(w); }

// Brings the program to the wait: the title screen, the f pause (checked to
// hold the picture still) or the running animation.
void reach(Session& s, Waiting w) {
    switch (w) {
        case Waiting::kTitle:
            ASSERT_TRUE(s.wait_title());
            break;
        case Waiting::kPause:
            ASSERT_TRUE(s.start_animation());
            s.x().type("f");
            ASSERT_TRUE(s.wait_still(milliseconds(600))) << "f should pause the animation";
            break;
        case Waiting::kAnimation:
            ASSERT_TRUE(s.start_animation());
            break;
    }
}

// The ways to end the program at once, whatever it waits for.
enum class Ending {
    kClose,      // the window manager's close button
    kCtrlC,      // typed into the window
    kCtrlBreak,  // Ctrl with the Pause key
    kDestroy,    // the window destroyed by another client
};

const char* name_of(Ending e) {
    switch (e) {
        case Ending::kClose:
            return "CloseWindow";
        case Ending::kCtrlC:
            return "CtrlC";
        case Ending::kCtrlBreak:
            return "CtrlBreak";
        case Ending::kDestroy:
            return "DestroyWindow";
    }
    return "";
}

void PrintTo(Ending e, std::ostream* out) { *out << name_of(e); }

void end_by(Session& s, Ending e) {
    switch (e) {
        case Ending::kClose:
            s.x().close_window(s.window());
            break;
        case Ending::kCtrlC:
            s.x().tap_with(XK_Control_L, XK_c);
            break;
        case Ending::kCtrlBreak:
            s.x().tap_with(XK_Control_L, XK_Pause);
            break;
        case Ending::kDestroy:
            s.x().destroy_window(s.window());
            break;
    }
}

class EndsAtOnce : public ::testing::TestWithParam<std::tuple<Ending, Waiting>> {};

TEST_P(EndsAtOnce, WithStatusZeroAndNothingOnStandardError) {
    const auto [ending, waiting] = GetParam();
    START_PROGRAM(s);
    reach(s, waiting);
    if (HasFatalFailure()) return;
    end_by(s, ending);
    const auto status = s.child().wait_exit(milliseconds(30000));
    ASSERT_TRUE(status) << "still running after " << name_of(ending);
    EXPECT_EQ(*status, 0) << "standard error: " << s.child().errors();
    EXPECT_EQ(s.child().errors(), "");
    EXPECT_TRUE(gone(s));
}

INSTANTIATE_TEST_SUITE_P(Exit, EndsAtOnce,
                         ::testing::Combine(::testing::Values(Ending::kClose, Ending::kCtrlC,
                                                              Ending::kCtrlBreak, Ending::kDestroy),
                                            ::testing::Values(Waiting::kTitle, Waiting::kPause,
                                                              Waiting::kAnimation)),
                         [](const auto& test) {
                             return std::string(name_of(std::get<0>(test.param))) +
                                    name_of(std::get<1>(test.param));
                         });

// The X server going away ends the program with status 1 and one line that
// says so. No test client talks to that server: it would lose it as well.
// Standard input is a pipe, so a line written there starts the animation.
class LostDisplay : public ::testing::TestWithParam<Waiting> {};

TEST_P(LostDisplay, EndsWithStatusOneAndOneLine) {
    Xvfb xvfb;
    ASSERT_TRUE(xvfb.running()) << xvfb.error();
    Child program(KAVORT_PROGRAM, xvfb.display(), Child::Input::kPipe);
    ASSERT_TRUE(program.started());
    // The title text goes to standard output once the window is open.
    ASSERT_TRUE(wait_until([&] { return program.output() == title_output(); }, kStartTimeout))
        << "no title screen; standard error: " << program.errors();
    if (GetParam() == Waiting::kAnimation) {
        ASSERT_TRUE(program.write_input("\n"));
        sleep_for(milliseconds(1000));
        ASSERT_TRUE(program.running()) << "standard error: " << program.errors();
    }
    kill(xvfb.pid(), SIGKILL);
    const auto status = program.wait_exit(milliseconds(30000));
    ASSERT_TRUE(status) << "still running without its display";
    EXPECT_EQ(*status, 1);
    const std::string errors = program.errors();
    EXPECT_EQ(errors.rfind("kavort: lost the display: ", 0), 0u) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(errors.back(), '\n') << errors;
}

INSTANTIATE_TEST_SUITE_P(Exit, LostDisplay, ::testing::Values(Waiting::kTitle, Waiting::kAnimation),
                         [](const auto& test) { return name_of(test.param); });

// A display number with no server behind it.
std::string dead_display() {
    for (int n = 900;; ++n) {
        struct stat info;
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        if (stat(socket.c_str(), &info) != 0 && stat(lock.c_str(), &info) != 0) {
            // Appended rather than ":" + ...: GCC 12 at -O3 takes that for an overlapping copy.
            std::string display = ":";
            display += std::to_string(n);
            return display;
        }
    }
}

class NoDisplay : public ::testing::TestWithParam<bool> {};

TEST_P(NoDisplay, PrintsTheRefusalAndAReasonAndEndsWithStatusZero) {
    const std::string display = GetParam() ? dead_display() : "";
    Child program(KAVORT_PROGRAM, display, Child::Input::kDevNull);
    ASSERT_TRUE(program.started());
    const auto status = program.wait_exit(milliseconds(60000));
    ASSERT_TRUE(status) << "still running without a display";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(program.output(), "\n  this program runs on VGA 16 color only\n");
    const std::string reason = program.errors();
    EXPECT_FALSE(reason.empty()) << "standard error should say why";
    EXPECT_EQ(std::count(reason.begin(), reason.end(), '\n'), 1) << reason;
    // A display that does not answer is named.
    if (!display.empty()) {
        EXPECT_EQ(reason, "kavort: cannot open a window: cannot open display \"" + display + "\"\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Exit, NoDisplay, ::testing::Values(false, true), [](const auto& test) {
    return test.param ? "DisplayWithoutServer" : "NoDisplayVariable";
});

// Too few descriptors for SDL's two X connections (prlimit --nofile=4): the
// refusal, and a reason that says why rather than SDL's bare "x11 not available".
// The limit on open files (descriptor numbers below it) that leaves a child
// started now, with its standard streams and whatever else it inherits
// (ctest's log, for one), room for exactly one more descriptor.
int limit_for_one_more_descriptor() {
    std::vector<int> inherited{0, 1, 2};
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        const int flags = fcntl(fd, F_GETFD);
        if (fd > 2 && flags != -1 && (flags & FD_CLOEXEC) == 0) inherited.push_back(fd);
    }
    for (int limit = 1;; ++limit) {
        const auto below =
            std::count_if(inherited.begin(), inherited.end(), [&](int fd) { return fd < limit; });
        if (limit - below == 1) return limit;
    }
}

TEST(Exit, TooFewDescriptorsForTheDisplaySaysSo) {
#ifdef __SANITIZE_ADDRESS__
    // The sanitizers' runtime needs descriptors of its own: UndefinedBehavior
    // Sanitizer's vptr check tests memory through a pipe, and without one
    // takes the program's first objects for bad ones.
    GTEST_SKIP() << "no room for the sanitizers' own descriptors";
#endif
    Xvfb xvfb;
    ASSERT_TRUE(xvfb.running()) << xvfb.error();
    // Room for one X connection.
    const std::string limit = std::to_string(limit_for_one_more_descriptor());
    Child::Streams streams(Child::Input::kDevNull);
    streams.args = {"--nofile=" + limit, KAVORT_PROGRAM};
    Child program("/usr/bin/prlimit", xvfb.display(), streams);
    ASSERT_TRUE(program.started());
    const auto status = program.wait_exit(milliseconds(60000));
    ASSERT_TRUE(status) << "still running";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(program.output(), "\n  this program runs on VGA 16 color only\n");
    EXPECT_EQ(program.errors(),
              "kavort: cannot open a window: x11 not available: Too many open files (at most " + limit +
                  " files may be open)\n");
}

// Resized and at once destroyed by another client, in one xdotool command: the
// requests the resize set off in the program fail with errors that name other
// resources than the window (0, a child's), and still the program ends as
// for a plain destruction.
TEST(Exit, ResizedAndDestroyedByAnotherClientEndsWithStatusZeroAndNothingPrinted) {
    START_PROGRAM(s);
    ASSERT_TRUE(s.start_animation());
    const std::string id = std::to_string(s.window());
    Child::Streams streams(Child::Input::kDevNull);
    streams.args = {"windowsize", id, "800", "600", "windowclose", id};
    Child xdotool("/usr/bin/xdotool", s.display(), streams);
    ASSERT_TRUE(xdotool.wait_exit(milliseconds(30000)));
    const auto status = s.child().wait_exit(milliseconds(30000));
    ASSERT_TRUE(status) << "still running after its window was destroyed";
    EXPECT_EQ(*status, 0) << "standard error: " << s.child().errors();
    EXPECT_EQ(s.child().errors(), "");
}

// Ctrl+C held down for another window when the program starts, the server
// repeating its c: only presses typed into the window count, so the program
// runs on with its title screen untouched (no c typed on it either); released
// and typed again, Ctrl+C ends it.
TEST(Exit, CtrlCAlreadyHeldAtStartDoesNothingUntilTypedAgain) {
    const std::vector<XClient::KeyEvent> release{{XK_c, false}, {XK_Control_L, false}};
    // Released on every path, from a client of its own.
    struct Release {
        std::string display;
        std::vector<XClient::KeyEvent> keys;
        ~Release() {
            if (display.empty()) return;
            XClient client(display);
            if (client.connected()) client.send_keys(keys);
        }
    } held{"", release};
    SessionSetup setup;
    setup.prepare = [&](const std::string& display) {
        XClient presser(display);
        if (!presser.connected()) return false;
        presser.set_auto_repeat(milliseconds(100), milliseconds(20));
        held.display = display;
        presser.send_keys({{XK_Control_L, true}, {XK_c, true}});
        return true;
    };
    Session s(KAVORT_PROGRAM, setup);
    ASSERT_TRUE(s.ok()) << s.error();
    ASSERT_TRUE(s.wait_title()) << "standard error: " << s.child().errors();
    // Well past the first repeats, each handled before the check.
    sleep_for(milliseconds(1000));
    ASSERT_TRUE(s.child().running()) << "ended by keys held before it started";
    ASSERT_TRUE(s.x().wait_events_handled(s.window(), milliseconds(30000)));
    EXPECT_TRUE(s.child().running()) << "ended by keys held before it started";
    EXPECT_TRUE(s.wait_title(milliseconds(1000))) << "the held keys changed the title screen";

    s.x().send_keys(release);
    s.x().tap_with(XK_Control_L, XK_c);
    const auto status = s.child().wait_exit(milliseconds(30000));
    ASSERT_TRUE(status) << "Ctrl+C typed into the window did not end it";
    EXPECT_EQ(*status, 0);
}

}  // namespace
}  // namespace e2e
