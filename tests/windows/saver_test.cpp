// kavort.scr under wine: /s full screen, moving, ending on a large pointer
// move and on a key but not on a small move; /p in a host window (both forms
// of the argument), and a /p that names no window; /c's values used by /s.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "wine_prefix.h"

namespace windows_test {
namespace {

using e2e::Picture;

constexpr milliseconds kRunTimeout{120000};

// /s in an Xvfb of twice the picture's size, so that the picture is read whole.
struct FullScreen {
    explicit FullScreen(const WinePrefix& prefix) {
        e2e::SessionSetup setup = wine_session(prefix, KAVORT_WINDOWS_SAVER, {"/s"});
        setup.xvfb.width = 2 * e2e::kWidth;
        setup.xvfb.height = 2 * e2e::kHeight;
        // The pointer stays where the server put it, in the middle: a warp into
        // a window wine has not yet moved to its place would end the saver.
        setup.warp_pointer = false;
        session = std::make_unique<e2e::Session>(KAVORT_WINE, setup);
    }
    std::unique_ptr<e2e::Session> session;
};

// A prefix and an X server for programs run to their end (run_wine).
struct Desk {
    WinePrefix prefix;
    e2e::Xvfb xvfb;
    std::string error() const { return !prefix.ok() ? prefix.error() : xvfb.error(); }
    bool ok() const { return prefix.ok() && xvfb.running(); }
};

void move_pointer(e2e::Session& s, int x, int y) {
    XTestFakeMotionEvent(s.x().display(), -1, x, y, 0);
    s.x().sync();
}

// Moves the pointer by (dx, dy) from where it is, the other way where that
// would leave the screen (twice the picture's size).
void nudge_pointer(e2e::Session& s, int dx, int dy) {
    Display* display = s.x().display();
    Window root = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &wx, &wy, &mask);
    move_pointer(s, x + dx < 2 * e2e::kWidth ? x + dx : x - dx, y + dy < 2 * e2e::kHeight ? y + dy : y - dy);
}

struct SaverEnding {
    const char* name;
    std::function<void(e2e::Session&)> act;
};

void PrintTo(const SaverEnding& e, std::ostream* out) { *out << e.name; }

class WindowsSaverEnds : public ::testing::TestWithParam<SaverEnding> {};

TEST_P(WindowsSaverEnds, CoversTheScreenMovesIgnoresATwoPixelMoveAndEndsOn) {
    WinePrefix prefix;
    ASSERT_TRUE(prefix.ok()) << prefix.error();
    FullScreen run(prefix);
    e2e::Session& s = *run.session;
    ASSERT_TRUE(s.ok()) << s.error();
    const auto place = s.x().on_screen(s.window());
    ASSERT_TRUE(place);
    EXPECT_EQ(place->x, 0);
    EXPECT_EQ(place->y, 0);
    EXPECT_EQ(place->width, 2 * e2e::kWidth);
    EXPECT_EQ(place->height, 2 * e2e::kHeight);
    ASSERT_TRUE(s.wait_changes(5)) << "the saver should draw lines";
    // Past its first second, when it takes where the pointer is rather than how
    // far it went: 20 more changes are 20 clock steps, over a second.
    ASSERT_TRUE(s.wait_changes(20));
    ASSERT_TRUE(s.child().running()) << "the saver ended with the pointer at rest";

    // A nudge of two pixels from where the pointer rests, and frames drawn
    // after it: the saver read it and runs on.
    nudge_pointer(s, 2, 1);
    ASSERT_TRUE(s.wait_changes(10)) << (s.child().running()
                                            ? "the saver stopped drawing after a two-pixel move"
                                            : "a two-pixel move ended the saver");
    ASSERT_TRUE(s.child().running()) << "a two-pixel move should not end the saver";

    GetParam().act(s);
    const auto status = s.child().wait_exit(kRunTimeout);
    ASSERT_TRUE(status) << "still running after " << GetParam().name;
    EXPECT_EQ(*status, 0);
}

INSTANTIATE_TEST_SUITE_P(Input, WindowsSaverEnds,
                         ::testing::Values(SaverEnding{"LargePointerMove",
                                                       [](e2e::Session& s) { nudge_pointer(s, 200, 150); }},
                                           SaverEnding{"Key", [](e2e::Session& s) { s.x().tap(XK_a); }},
                                           SaverEnding{"Click",
                                                       [](e2e::Session& s) {
                                                           XTestFakeButtonEvent(s.x().display(), 1, True, 0);
                                                           XTestFakeButtonEvent(s.x().display(), 1, False, 0);
                                                           s.x().sync();
                                                       }}),
                         [](const ::testing::TestParamInfo<SaverEnding>& param_info) {
                             return std::string(param_info.param.name);
                         });

TEST(WindowsSaver, FullScreenShowsWhatTheSettingsDialogSaved) {
    Desk desk;
    ASSERT_TRUE(desk.ok()) << desk.error();
    WinePrefix& prefix = desk.prefix;
    // A ribbon of 99 (the last of ten), speeds up to 7 (the first), both
    // mirror images, never varying.
    std::string out;
    const int status =
        run_wine(prefix, desk.xvfb.display(),
                 {KAVORT_SCR_HOST, "settings", KAVORT_WINDOWS_SAVER, "9", "0", "3", "0"}, kRunTimeout, &out);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "Tail=99\r\nSpeed=7\r\nMirror=3\r\nVary seconds=0\r\n");
    prefix.end_server();
    FullScreen run(prefix);
    e2e::Session& s = *run.session;
    ASSERT_TRUE(s.ok()) << s.error();
    // The ribbon grown to its 99 lines, each with its three mirror images.
    // Mirrored both ways (the default is neither) once the ribbon has grown;
    // a picture read while a frame is presented may mix two frames.
    const auto p = s.wait_picture(
        [](const Picture& shown) {
            return e2e::lit_count(shown) > 5000 &&
                   e2e::mirror_match(shown, e2e::Axis::kLeftRight, 1) > 0.95 &&
                   e2e::mirror_match(shown, e2e::Axis::kTopBottom, 1) > 0.95;
        },
        milliseconds(90000));
    ASSERT_TRUE(p) << "the saver should show the saved mirror images";
    std::printf("%d lit pixels, %.4f mirrored left to right, %.4f top to bottom\n", e2e::lit_count(*p),
                e2e::mirror_match(*p, e2e::Axis::kLeftRight, 1),
                e2e::mirror_match(*p, e2e::Axis::kTopBottom, 1));
}

class WindowsSaverPreview : public ::testing::TestWithParam<const char*> {};

TEST_P(WindowsSaverPreview, IsAChildOfTheHostsSizeThatFollowsItAndEndsWithIt) {
    Desk desk;
    ASSERT_TRUE(desk.ok()) << desk.error();
    std::string out;
    const int status =
        run_wine(desk.prefix, desk.xvfb.display(),
                 {KAVORT_SCR_HOST, "preview", KAVORT_WINDOWS_SAVER, GetParam()}, kRunTimeout, &out);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "child 320x240\r\nfollowed 400x300\r\nended 0\r\n");
}

INSTANTIATE_TEST_SUITE_P(Forms, WindowsSaverPreview, ::testing::Values("colon", "space"));

TEST(WindowsSaver, APreviewWithoutAWindowEndsWithStatusOne) {
    Desk desk;
    ASSERT_TRUE(desk.ok()) << desk.error();
    for (const char* args : {"/p 12345", "/P:12345", "/p nothing", "/p"}) {
        SCOPED_TRACE(args);
        std::vector<std::string> words{KAVORT_WINDOWS_SAVER};
        std::string arg = args;
        for (size_t space; (space = arg.find(' ')) != std::string::npos; arg = arg.substr(space + 1)) {
            words.push_back(arg.substr(0, space));
        }
        words.push_back(arg);
        EXPECT_EQ(run_wine(desk.prefix, desk.xvfb.display(), words, kRunTimeout), 1);
    }
}

}  // namespace
}  // namespace windows_test
