// The screen saver's command line as Windows gives it, and its settings as
// the registry keeps them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win32/scr_command.h"
#include "win32/scr_settings.h"

namespace {

using scr::Mode;

// One row of the table: the words after the program's name and the command they must give. The
// window is 0 where none was named or could be read, and the monitor is 0 likewise.
struct CommandCase {
    std::vector<std::string> args;
    Mode mode;
    uint64_t window;
    int monitor;
};

TEST(ScrCommand, WindowsFormsInAnyCaseAndAnythingElseOpensTheSettings) {
    // A handle may be decimal or hexadecimal: "/P:0x1f" is 16 + 15 = 31. A missing window makes /p
    // a kBadWindow, while /c without one still opens the settings.
    const CommandCase cases[] = {
        {{"/s"}, Mode::kFullScreen, 0, 0},
        {{"/S"}, Mode::kFullScreen, 0, 0},
        {{"-s"}, Mode::kFullScreen, 0, 0},
        {{"/s", "/monitor:2"}, Mode::kFullScreen, 0, 2},
        {{"/s", "/monitor:x"}, Mode::kFullScreen, 0, 0},
        {{"/p", "1234"}, Mode::kPreview, 1234, 0},
        {{"/p:1234"}, Mode::kPreview, 1234, 0},
        {{"/P:0x1f"}, Mode::kPreview, 31, 0},
        {{"/p"}, Mode::kBadWindow, 0, 0},
        {{"/p", "window"}, Mode::kBadWindow, 0, 0},
        {{"/p:0"}, Mode::kBadWindow, 0, 0},
        {{"/p", "-5"}, Mode::kBadWindow, 0, 0},
        {{"/c"}, Mode::kSettings, 0, 0},
        {{"/c:4660"}, Mode::kSettings, 4660, 0},
        {{"/C", "99"}, Mode::kSettings, 99, 0},
        {{}, Mode::kSettings, 0, 0},
        {{"/x"}, Mode::kSettings, 0, 0},
        {{"/start"}, Mode::kSettings, 0, 0},  // not /s followed by something
        {{"s"}, Mode::kSettings, 0, 0},
        {{"--help"}, Mode::kSettings, 0, 0},
    };
    for (const CommandCase& c : cases) {
        // The joined line only labels a failure; the parser gets the separate words, so "/p 1234"
        // and "/p:1234" stay different cases.
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const scr::Command got = scr::parse_command(c.args);
        EXPECT_EQ(got.mode, c.mode);
        EXPECT_EQ(got.window, c.window);
        EXPECT_EQ(got.monitor, c.monitor);
    }
}

TEST(ScrCommand, AMonitorsProcessReadsBackItsOwnMonitor) {
    // Starts at 1, because 0 is also what a command without a monitor gives: a number lost on the
    // way would go unseen.
    for (int monitor : {1, 2, 7}) {
        const scr::Command c = scr::parse_command(scr::monitor_args(monitor));
        EXPECT_EQ(c.mode, Mode::kFullScreen);
        EXPECT_EQ(c.monitor, monitor);
    }
}

TEST(ScrSettings, ValuesInRangeAreTakenAndEveryOtherOneIsItsDefault) {
    const saver::Options defaults;
    const saver::Options none = scr::options_from_values({});
    EXPECT_EQ(none.tail, defaults.tail);
    EXPECT_EQ(none.speed, defaults.speed);
    EXPECT_EQ(none.mirror, defaults.mirror);
    EXPECT_EQ(none.vary_seconds, defaults.vary_seconds);

    // In the order tail, speed, mirror, seconds. The 0 seconds must be kept as a value of its own.
    const saver::Options set = scr::options_from_values({99, 7, 3, 0});
    EXPECT_EQ(set.tail, 99);
    EXPECT_EQ(set.speed, 7);
    EXPECT_EQ(set.mirror, saver::Mirror::kBoth);
    EXPECT_EQ(set.vary_seconds, 0);

    // Each out of range alone: the others are still taken.
    const saver::Options bad_tail = scr::options_from_values({55, 127, 1, 30});
    // 55 lies between 10 and 99 but is refused: a tail must be one of the listed steps.
    EXPECT_EQ(bad_tail.tail, defaults.tail);
    EXPECT_EQ(bad_tail.speed, 127);
    EXPECT_EQ(bad_tail.mirror, saver::Mirror::kHorizontal);
    EXPECT_EQ(bad_tail.vary_seconds, 30);
    // Three bad values at once, next to a good tail: 64 is just past the accepted 63, and 4 just
    // past kBoth.
    const saver::Options bad_rest = scr::options_from_values({10, 64, 4, 86401});
    EXPECT_EQ(bad_rest.tail, 10);
    EXPECT_EQ(bad_rest.speed, defaults.speed);
    EXPECT_EQ(bad_rest.mirror, defaults.mirror);
    EXPECT_EQ(bad_rest.vary_seconds, defaults.vary_seconds);
}

TEST(ScrSettings, SavedOptionsReadBackAsThemselves) {
    saver::Options o;
    // The tail and speed must be accepted ones, or they would read back as defaults.
    o.tail = 20;
    o.speed = 15;
    o.mirror = saver::Mirror::kVertical;
    o.vary_seconds = 120;
    const saver::Options back = scr::options_from_values(scr::values_from_options(o));
    EXPECT_EQ(back.tail, o.tail);
    EXPECT_EQ(back.speed, o.speed);
    EXPECT_EQ(back.mirror, o.mirror);
    EXPECT_EQ(back.vary_seconds, o.vary_seconds);
}

TEST(ScrSettings, TheDialogOffersTheRibbonsAndSpeedsTheXSaverTakes) {
    // The order counts too: the settings run in saver_test.cpp picks by position, 9 for the tail
    // of 99 and 0 for the speed of 7.
    EXPECT_EQ(scr::accepted_tails(), (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 99}));
    EXPECT_EQ(scr::accepted_speeds(), (std::vector<int>{7, 15, 31, 63, 127}));
}

}  // namespace
