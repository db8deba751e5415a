// The program with unlucky standard streams: descriptors closed at start, and a
// standard output nobody reads, set up by a script in front of the program.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "e2e_test.h"
#include "program_wrapper.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// What descriptor `fd` of process `pid` is open on ("/dev/null", "socket:[...]").
std::string descriptor_target(pid_t pid, int fd) {
    std::error_code error;
    const fs::path target =
        fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), error);
    return error ? "(closed)" : target.string();
}

// ---- descriptors closed at start -------------------------------------------

struct ClosedCase {
    const char* name;
    const char* redirections;
    int first, last;  // the descriptors closed
};

void PrintTo(const ClosedCase& c, std::ostream* out) { *out << c.name; }

class ClosedAtStart : public ::testing::TestWithParam<ClosedCase> {};

// A closed descriptor is /dev/null to the program, never its display
// connection: the title written to a closed standard output would otherwise go
// into the X protocol stream, and the program hang there.
TEST_P(ClosedAtStart, AreOpenedOnDevNullAndTheWindowWorks) {
    const ClosedCase& c = GetParam();
    ProgramWrapper wrapper(KAVORT_PROGRAM, c.redirections);
    ASSERT_FALSE(wrapper.script().empty());
    Session s(wrapper.script());
    ASSERT_TRUE(s.ok()) << s.error();
    ASSERT_TRUE(s.start_animation()) << "no animation after Enter; standard error: " << s.child().errors();
    for (int fd = c.first; fd <= c.last; ++fd) {
        EXPECT_EQ(descriptor_target(s.child().pid(), fd), "/dev/null") << "descriptor " << fd;
    }
    s.x().tap(XK_space);
    ASSERT_TRUE(s.wait_title()) << "Space brought back no title screen";
    s.x().close_window(s.window());
    const auto status = s.child().wait_exit(milliseconds(30000));
    ASSERT_TRUE(status) << "still running after the window was closed";
    EXPECT_EQ(*status, 0);
}

INSTANTIATE_TEST_SUITE_P(Streams, ClosedAtStart,
                         ::testing::Values(ClosedCase{"StandardOutput", ">&-", 1, 1},
                                           ClosedCase{"StandardInput", "<&-", 0, 0},
                                           ClosedCase{"AllThree", "<&- >&- 2>&-", 0, 2}),
                         [](const auto& test) { return std::string(test.param.name); });

// ---- standard output not read ----------------------------------------------

enum class Ending { kClose, kCtrlC };

const char* name_of(Ending e) { return e == Ending::kClose ? "CloseWindow" : "CtrlC"; }
void PrintTo(Ending e, std::ostream* out) { *out << name_of(e); }

class OutputNotRead : public ::testing::TestWithParam<Ending> {};

// Standard output a FIFO whose reader never reads, its buffer at the smallest
// size (a page): title screens fill it after a few rounds. The window goes on
// being served, and closing it or Ctrl+C ends the program at once with
// status 0; what the FIFO holds is the title texts whole and in order.
TEST_P(OutputNotRead, NeverHoldsUpTheWindowOrTheEnd) {
    ProgramWrapper wrapper(KAVORT_PROGRAM, "> \"$(dirname \"$0\")/out\"");
    ASSERT_FALSE(wrapper.script().empty());
    const std::string fifo = wrapper.file("out").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const int capacity = fcntl(reader, F_SETPIPE_SZ, 4096);
    ASSERT_GT(capacity, 0);

    Session s(wrapper.script());
    ASSERT_TRUE(s.ok()) << s.error();
    const std::string title = title_output();
    const int rounds = capacity / static_cast<int>(title.size()) + 3;
    for (int i = 0; i < rounds; ++i) {
        ASSERT_TRUE(s.start_animation())
            << "round " << i << ": the window stopped; errors: " << s.child().errors();
        s.x().tap(XK_space);
    }
    ASSERT_TRUE(s.wait_title()) << "the window stopped after the last round";

    if (GetParam() == Ending::kClose) {
        s.x().close_window(s.window());
    } else {
        s.x().tap_with(XK_Control_L, XK_c);
    }
    const auto asked = Clock::now();
    const auto status = s.child().wait_exit(milliseconds(20000));
    const double took = seconds_since(asked);
    ASSERT_TRUE(status) << "still running 20 s after it was told to end";
    EXPECT_EQ(*status, 0) << "standard error: " << s.child().errors();
    // Generous for a loaded machine; a program held up by the stuck reader never ends.
    EXPECT_LT(took, 10.0);

    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<size_t>(n));
    close(reader);
    std::string expected;
    while (expected.size() < got.size()) expected += title;
    EXPECT_GE(got.size(), title.size()) << "not even one title reached the reader";
    EXPECT_EQ(got, expected.substr(0, got.size())) << "the text read is not the titles in order";
}

INSTANTIATE_TEST_SUITE_P(Streams, OutputNotRead, ::testing::Values(Ending::kClose, Ending::kCtrlC),
                         [](const auto& test) {
                             return test.param == Ending::kClose ? "CloseWindow" : "CtrlC";
                         });

}  // namespace
}  // namespace e2e
