// The fake's own scripting, where the animation tests do not reach it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display.h"
#include "fake_platform.h"
#include "input.h"

namespace {

class FakePlatformTest : public ::testing::Test {
protected:
    void SetUp() override { fake::reset(); }
};

TEST_F(FakePlatformTest, KeysBecomePendingAtTheirTimeInOrder) {
    fake::clock_steps(100, 10);
    fake::push_key_at_ms('a', 120);
    fake::push_key('b');          // waits behind 'a'
    EXPECT_FALSE(key_pending());  // no reading yet
    EXPECT_EQ(clock_ms(), 100);
    EXPECT_FALSE(key_pending());
    EXPECT_EQ(clock_ms(), 110);
    EXPECT_FALSE(key_pending());
    EXPECT_EQ(clock_ms(), 120);
    EXPECT_TRUE(key_pending());
    EXPECT_EQ(read_key(), 'a');
    EXPECT_TRUE(key_pending());
    EXPECT_EQ(read_key(), 'b');
    EXPECT_FALSE(key_pending());
}

TEST_F(FakePlatformTest, ScriptedRandomValuesComeFirstThenTheRealSequence) {
    fake::script_random({5, 0});
    const int16_t want[] = {5, 0, 41, 18467, 6334};
    for (int16_t w : want) EXPECT_EQ(random15(), w);
}

TEST_F(FakePlatformTest, LogLimitKeepsTheFirstRecordsAndCountsTheRest) {
    fake::set_log_limit(2);
    for (int i = 0; i < 5; ++i) clock_ms();
    EXPECT_EQ(fake::trace(), (std::vector<std::string>{"clock_ms()=0", "clock_ms()=1"}));
    EXPECT_EQ(fake::count(fake::Call::clock_ms), 5u);
    fake::set_log_limit(0);
    fake::clear_log();
    random15();
    EXPECT_TRUE(fake::log().empty());
    EXPECT_EQ(fake::count(fake::Call::random15), 1u);
}

TEST_F(FakePlatformTest, RunEndsThroughExitBudgetOrAMissingKey) {
    EXPECT_EQ(fake::run([]() -> int { exit_program(3); }), 3);
    EXPECT_TRUE(fake::exited());
    EXPECT_EQ(fake::run([] { return static_cast<int>(read_key()); }), fake::kStopped);
    EXPECT_FALSE(fake::exited());
    fake::set_clock_budget(4);
    EXPECT_EQ(fake::run([]() -> int {
                  for (;;) clock_ms();
              }),
              fake::kStopped);
    EXPECT_EQ(fake::count(fake::Call::clock_ms), 4u);
    EXPECT_EQ(fake::run([] { return 7; }), 7);
}

TEST_F(FakePlatformTest, LineCostMovesTheClock) {
    fake::set_line_cost(7);
    EXPECT_EQ(clock_ms(), 0);
    line_to(1, 1);
    line_to(2, 2);
    EXPECT_EQ(clock_ms(), 1 + 14);
}

// The long runs and the animation fuzzer read only the end points of the lines
// just drawn; the end-points mode must put those where the full drawing does.
TEST_F(FakePlatformTest, EndPointsModeSetsTheEndPointsThroughTheOrigin) {
    const struct {
        fake::Drawing drawing;
        uint8_t middle;  // the pixel half way along the line
    } modes[] = {{fake::Drawing::everything, 5}, {fake::Drawing::end_points, 0}};
    for (const auto& m : modes) {
        SCOPED_TRACE(static_cast<int>(m.drawing));
        fake::reset();
        fake::set_drawing(m.drawing);
        set_video_mode(18);
        set_logical_origin(320, 240);
        set_color(5);
        move_to(-10, -4);
        line_to(10, 4);
        EXPECT_EQ(fake::pixel(310, 236), 5);
        EXPECT_EQ(fake::pixel(330, 244), 5);
        EXPECT_EQ(fake::pixel(320, 240), m.middle);
        EXPECT_EQ(fake::pixel(309, 236), 0);
        EXPECT_EQ(fake::pixel(331, 244), 0);
    }
}

TEST_F(FakePlatformTest, LoggedTextIsACopyThatEndsTheLogWhenItDoesNotFit) {
    char text[] = "abc";
    print_text(text);
    text[0] = 'x';
    EXPECT_EQ(fake::log().size(), 1u);
    EXPECT_EQ(fake::log()[0].text, "abc");

    // Texts that together overflow the text store: the log ends before the
    // first that does not fit, and calls are still counted.
    const std::string half(fake::kLogTextCapacity / 2 + 1, 'a');
    print_text(half.c_str());
    print_text(half.c_str());
    clock_ms();
    EXPECT_EQ(fake::log().size(), 2u);
    EXPECT_EQ(fake::count(fake::Call::print_text), 3u);
    EXPECT_EQ(fake::count(fake::Call::clock_ms), 1u);
    fake::clear_log();
    clock_ms();
    EXPECT_EQ(fake::trace(), (std::vector<std::string>{"clock_ms()=1"}));
}

}  // namespace
