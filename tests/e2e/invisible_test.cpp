// On SDL's drivers that show nothing, asked for by name (SDL_VIDEODRIVER=dummy
// or offscreen), the program runs as it does on a display: between frames it
// sleeps until the clock's next step instead of looking for events again
// every millisecond.
#include <fstream>
#include <string>

#include "e2e_test.h"

namespace e2e {
namespace {

// Times the program's main thread has given up the processor to wait: about
// once a wake-up, and a busy machine does not add to them.
long voluntary_switches(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("voluntary_ctxt_switches:")) return std::stol(line.substr(24));
    }
    return -1;
}

class Invisible : public ::testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(Drivers, Invisible, ::testing::Values("dummy", "offscreen"),
                         [](const auto& param_info) { return std::string(param_info.param); });

TEST_P(Invisible, TheAnimationWaitsForTheClock) {
    Child::Streams streams(Child::Input::kPipe);
    streams.environment = {std::string("SDL_VIDEODRIVER=") + GetParam()};
    Child program(KAVORT_PROGRAM, "", streams);
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(wait_until([&] { return program.output() == title_output(); }, kStartTimeout))
        << "no title screen; standard error: " << program.errors();
    ASSERT_TRUE(program.write_input("\n"));
    sleep_for(milliseconds(500));  // into the animation
    const long before = voluntary_switches(program.pid());
    const auto start = Clock::now();
    sleep_for(milliseconds(3000));
    const long after = voluntary_switches(program.pid());
    const double seconds = seconds_since(start);
    ASSERT_TRUE(program.running()) << "standard error: " << program.errors();
    ASSERT_GE(before, 0);
    const double rate = static_cast<double>(after - before) / seconds;
    std::printf("%s: %.0f waits a second\n", GetParam(), rate);
    // A frame lasts one step of the clock, 18.2 a second, and waits once or
    // twice in it; looking every millisecond makes some 900 waits a second.
    EXPECT_LT(rate, 150) << "the program woke " << rate << " times a second";
}

}  // namespace
}  // namespace e2e
