// The program on a Wayland-only desktop: a headless sway of the test's own,
// at output scales 1 and 2. SDL 2.26 cannot take keys from a virtual
// keyboard there, so the line comes from standard input and the window is
// closed through the compositor. And the Wayland displays it refuses, with
// their reasons: a compositor without a seat (weston's headless backend), a
// socket that is not there, a compositor that goes away.
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "e2e_test.h"
#include "wayland_session.h"

namespace e2e {
namespace {

constexpr int kOutputWidth = 1024, kOutputHeight = 768;

class Wayland : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Sway, Wayland, ::testing::Values(1, 2),
                         [](const auto& param_info) { return "Scale" + std::to_string(param_info.param); });

// The window fills the output (sway tiles it, without borders), so the output
// shows exactly the picture at the output's size in pixels, whatever the
// scale: the program draws in physical pixels.
TEST_P(Wayland, TitleExactThenAnimatesFromStandardInputAndACloseEndsIt) {
    Sway sway(kOutputWidth, kOutputHeight, GetParam());
    ASSERT_TRUE(sway.running()) << sway.error();
    Child::Streams streams(Child::Input::kPipe);
    streams.environment = sway.client_environment();
    // Under AddressSanitizer: SDL's Wayland driver loads Mesa's EGL for the
    // window and unloads it on the way out, and the blocks EGL leaves are
    // reported from a library that is gone, which no suppression can name.
    // The X sessions check the program's own leaks.
    streams.environment.push_back("ASAN_OPTIONS=detect_leaks=0");
    Child child(KAVORT_PROGRAM, "", streams);
    ASSERT_TRUE(child.started());

    const Image title = scaled_picture(title_picture(), kOutputWidth, kOutputHeight);
    std::optional<Image> shot;
    const bool shown = wait_until(
        [&] {
            shot = sway.screenshot();
            return shot && differing_pixels(*shot, title) == 0;
        },
        kStartTimeout, milliseconds(50));
    ASSERT_TRUE(shown) << (shot ? std::to_string(differing_pixels(*shot, title)) + " pixels differ"
                                : "no screenshot")
                       << "; standard error: " << child.errors();

    ASSERT_TRUE(child.write_input("\n"));
    std::optional<Image> first;
    EXPECT_TRUE(wait_until(
        [&] {
            const auto now = sway.screenshot();
            if (!now || differing_pixels(*now, title) == 0) return false;
            if (!first) {
                first = now;
                return false;
            }
            return differing_pixels(*now, *first) > 0;
        },
        kPictureTimeout, milliseconds(50)))
        << "the animation should run after the piped line";
    EXPECT_TRUE(child.running());
    // Desktops match the window with its desktop entry by the app_id.
    EXPECT_NE(sway.window_tree().find("\"app_id\": \"" KAVORT_APP_ID "\""), std::string::npos)
        << sway.window_tree();

    ASSERT_TRUE(sway.close_window(kWindowTitle));
    const auto status = child.wait_exit(milliseconds(10000));
    ASSERT_TRUE(status) << "still running after the window was closed";
    EXPECT_EQ(*status, 0) << "standard error: " << child.errors();
    EXPECT_EQ(child.output(), title_output());
}

class WaylandLost : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Sway, WaylandLost, ::testing::Values(false, true), [](const auto& param_info) {
    return std::string(param_info.param ? "HandedOverInWaylandSocket" : "NamedInWaylandDisplay");
});

// A compositor that goes away ends the program with status 1 and one line
// that names it, as a lost X display does; not as a close, with status 0. A
// connection a parent hands over in WAYLAND_SOCKET is a display as good as a
// socket WAYLAND_DISPLAY names.
TEST_P(WaylandLost, ACompositorThatGoesAwayEndsTheProgramWithAReason) {
    const bool handed_over = GetParam();
    Sway sway(kOutputWidth, kOutputHeight);
    ASSERT_TRUE(sway.running()) << sway.error();
    Child::Streams streams(Child::Input::kPipe);
    std::string display = sway.socket_path();
    int connection = -1;
    if (handed_over) {
        // Without close-on-exec: the program inherits it.
        connection = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(connection, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, display.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        display = "WAYLAND_SOCKET=" + std::to_string(connection);
        streams.environment = {display};
    } else {
        streams.environment = sway.client_environment();
    }
    Child child(KAVORT_PROGRAM, "", streams);
    if (connection >= 0) close(connection);
    ASSERT_TRUE(child.started());
    const Image title = scaled_picture(title_picture(), kOutputWidth, kOutputHeight);
    ASSERT_TRUE(wait_until(
        [&] {
            const auto shot = sway.screenshot();
            return shot && differing_pixels(*shot, title) == 0;
        },
        kStartTimeout, milliseconds(50)))
        << "no title; standard error: " << child.errors();

    ASSERT_EQ(kill(sway.pid(), SIGKILL), 0);
    const auto status = child.wait_exit(milliseconds(20000));
    ASSERT_TRUE(status) << "still running after the compositor went away";
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(child.errors(), "kavort: lost the display: the Wayland compositor at \"" + display +
                                  "\" closed the connection\n");
}

// weston's headless backend has no seat, on which SDL's Wayland driver
// crashes: the program refuses it with the reason, as any display it cannot use.
TEST(WaylandRefused, ACompositorWithoutASeat) {
    Weston weston;
    ASSERT_TRUE(weston.running()) << weston.error();
    Child::Streams streams;
    streams.environment = weston.client_environment();
    Child child(KAVORT_PROGRAM, "", streams);
    const auto status = child.wait_exit(kStartTimeout);
    ASSERT_TRUE(status) << "still running under weston without a seat";
    EXPECT_EQ(*status, 0) << "standard error: " << child.errors();
    EXPECT_EQ(child.output(), "\n  this program runs on VGA 16 color only\n");
    EXPECT_EQ(child.errors(), "kavort: cannot open a window: the Wayland compositor at \"" +
                                  weston.socket_path() +
                                  "\" offers no seat (wl_seat): no keyboard or pointer\n");
}

struct Unreachable {
    const char* name;
    std::vector<std::string> environment;  // "{dir}" is a runtime folder with no compositor in it
    const char* reason;                    // after "kavort: cannot open a window: "
};

class WaylandUnreachable : public ::testing::TestWithParam<Unreachable> {};

INSTANTIATE_TEST_SUITE_P(
    Refused, WaylandUnreachable,
    ::testing::Values(
        Unreachable{"NoSocket",
                    {"XDG_RUNTIME_DIR={dir}", "WAYLAND_DISPLAY=wayland-none"},
                    "cannot open the Wayland display \"{dir}/wayland-none\": No such file or directory"},
        Unreachable{"AbsolutePathToNoSocket",
                    {"XDG_RUNTIME_DIR={dir}", "WAYLAND_DISPLAY={dir}/elsewhere"},
                    "cannot open the Wayland display \"{dir}/elsewhere\": No such file or directory"},
        Unreachable{"NoRuntimeFolder",
                    {"XDG_RUNTIME_DIR=", "WAYLAND_DISPLAY=wayland-0"},
                    "cannot open the Wayland display \"wayland-0\": XDG_RUNTIME_DIR is not set"},
        Unreachable{"HandedOverConnectionNotOpen",
                    {"XDG_RUNTIME_DIR={dir}", "WAYLAND_SOCKET=999"},
                    "cannot use the Wayland connection \"WAYLAND_SOCKET=999\": not an open file"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

std::string with_dir(std::string text, const std::string& dir) {
    for (size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, dir);
    return text;
}

// A Wayland display that cannot be reached is refused in one line that names
// the socket (libwayland's own line left out); a connection handed over in
// WAYLAND_SOCKET counts as a display too.
TEST_P(WaylandUnreachable, RefusedInOneLineThatNamesTheSocket) {
    const Unreachable& c = GetParam();
    std::string dir = (std::filesystem::temp_directory_path() / "kavort-runtime-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    Child::Streams streams;
    for (const std::string& entry : c.environment) streams.environment.push_back(with_dir(entry, dir));
    Child child(KAVORT_PROGRAM, "", streams);
    const auto status = child.wait_exit(kStartTimeout);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    ASSERT_TRUE(status) << "still running";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(child.output(), "\n  this program runs on VGA 16 color only\n");
    EXPECT_EQ(child.errors(), "kavort: cannot open a window: " + with_dir(c.reason, dir) + "\n");
}

}  // namespace
}  // namespace e2e
