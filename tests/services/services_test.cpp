// The services over the backend double, which records what it is asked and
// answers from a script: what each platform call asks of a backend, and what
// it makes of the answers.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backend_double.h"
#include "core/clock.h"
#include "core/random.h"
#include "display.h"
#include "input.h"
#include "services/backend.h"
#include "services/services.h"

namespace {

void push_key(uint8_t code) { ASSERT_TRUE(core::key_queue_push(services::g_keys, &code, 1)); }

class Services : public testing::Test {
protected:
    void SetUp() override {
        hooks = {};
        services::g_keys = {};
        core::screen_reset(services::g_screen);
    }
    // Every scripted read fitted in the room the services gave it.
    void TearDown() override { EXPECT_EQ(hooks.oversized_reads, 0); }
    backend_double::Double& hooks = backend_double::hooks();
    std::jmp_buf exit_jump;
};

TEST_F(Services, GraphicsModeOpensResetsAndAsksForARedrawOrChangesNothing) {
    set_color(5);
    hooks.open_succeeds = false;
    EXPECT_EQ(set_video_mode(kGraphicsMode), 0);
    EXPECT_EQ(services::g_screen.color, 5);  // refused: the screen was not reset
    EXPECT_EQ(hooks.calls, std::vector<std::string>{"open"});

    hooks.open_succeeds = true;
    hooks.calls.clear();
    EXPECT_EQ(set_video_mode(kGraphicsMode), 1);
    EXPECT_EQ(services::g_screen.color, 0);
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"open", "redraw"}));

    hooks.calls.clear();
    EXPECT_EQ(set_video_mode(kDefaultMode), 1);
    EXPECT_EQ(hooks.calls, std::vector<std::string>{"close"});

    hooks.calls.clear();
    EXPECT_EQ(set_video_mode(3), 0);
    EXPECT_TRUE(hooks.calls.empty());
}

TEST_F(Services, TextGoesToStandardOutputAndOntoThePictureOrWhereTheBackendShowsIt) {
    const uint32_t changes = services::g_screen.revision;
    print_text("refused\n");
    EXPECT_EQ(hooks.out, "refused\n");
    EXPECT_EQ(hooks.without_picture, "refused\n");
    EXPECT_EQ(services::g_screen.revision, changes);

    hooks.active = true;
    print_text("ab");
    EXPECT_EQ(hooks.out, "refused\nab");
    EXPECT_EQ(hooks.without_picture, "refused\n");
    EXPECT_NE(services::g_screen.revision, changes);
    EXPECT_EQ(services::g_screen.text_column, 2);
}

TEST_F(Services, KeyPendingLooksAtEventsThenWaitsForTheClocksNextStepAtMost) {
    push_key('x');
    EXPECT_TRUE(key_pending());
    EXPECT_TRUE(hooks.calls.empty());  // a waiting key is answered at once

    services::g_keys = {};
    hooks.now = 70 * core::kNsPerMs;
    EXPECT_FALSE(key_pending());
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"pump", "wait"}));
    ASSERT_EQ(hooks.deadlines.size(), 1u);
    EXPECT_EQ(hooks.deadlines[0], core::next_clock_step_at(70 * core::kNsPerMs));

    // A key that arrives during the wait is pending at its end.
    hooks.on_wait = [](int) { push_key('y'); };
    EXPECT_TRUE(key_pending());
}

TEST_F(Services, ReadKeyWaitsASecondAtATimeUntilAKeyArrives) {
    hooks.now = 5 * core::kNsPerSecond;
    hooks.on_wait = [](int wait) {
        if (wait == 3) push_key('q');
    };
    EXPECT_EQ(read_key(), 'q');
    ASSERT_EQ(hooks.deadlines.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(hooks.deadlines[i], (6 + static_cast<int64_t>(i)) * core::kNsPerSecond) << i;
    }
}

TEST_F(Services, ConsoleLinesAreTypedIntoThePictureAndEndWithoutIt) {
    EXPECT_EQ(read_char(), -1);  // no picture, no keyboard
    EXPECT_TRUE(hooks.calls.empty());

    hooks.active = true;
    std::vector<bool> waits_for_line;  // what the backend is told at each wait
    hooks.on_wait = [&waits_for_line](int wait) {
        waits_for_line.push_back(services::waiting_for_line());
        for (const char c : wait == 1 ? std::string("ab") : std::string("c\r"))
            push_key(static_cast<uint8_t>(c));
    };
    EXPECT_FALSE(services::waiting_for_line());
    EXPECT_EQ(read_char(), 'a');
    EXPECT_FALSE(services::waiting_for_line());  // the line is buffered: no prompt
    EXPECT_EQ(read_char(), 'b');
    EXPECT_EQ(read_char(), 'c');
    EXPECT_EQ(read_char(), '\n');
    EXPECT_EQ(hooks.deadlines.size(), 2u);
    EXPECT_EQ(waits_for_line, (std::vector<bool>{true, true}));
    EXPECT_EQ(services::g_screen.text_row, 1);  // echoed, and Enter began a new line

    // A key wait is no prompt.
    waits_for_line.clear();
    hooks.on_wait = [&waits_for_line](int) {
        waits_for_line.push_back(services::waiting_for_line());
        push_key('k');
    };
    EXPECT_EQ(read_key(), 'k');
    EXPECT_EQ(waits_for_line, (std::vector<bool>{false}));
}

TEST_F(Services, AStreamIsReadAsItComesAcrossWaitsThatRanOut) {
    hooks.stream = true;
    hooks.active = true;
    push_key('k');  // the window keyboard is not the console
    hooks.reads = {std::nullopt, std::string("x"),   std::nullopt,
                   std::nullopt, std::string("y\n"), std::string("")};
    EXPECT_EQ(read_char(), 'x');
    EXPECT_EQ(read_char(), 'y');
    EXPECT_EQ(read_char(), '\n');
    EXPECT_EQ(read_char(), -1);
    EXPECT_TRUE(hooks.reads.empty());
    EXPECT_EQ(read_char(), -1);  // the end stays the end
    EXPECT_FALSE(core::key_queue_empty(services::g_keys));
}

TEST_F(Services, ClockRandomAndExit) {
    hooks.now = core::kNsPerSecond;
    EXPECT_EQ(services::last_clock_reading(), 0);
    EXPECT_EQ(clock_ms(), core::pc_clock_ms(core::kNsPerSecond));
    EXPECT_EQ(services::last_clock_reading(), clock_ms());
    hooks.now += 100 * core::kNsPerMs;
    const int32_t later = clock_ms();
    EXPECT_NE(later, core::pc_clock_ms(core::kNsPerSecond));
    EXPECT_EQ(services::last_clock_reading(), later);

    services::g_random_state = core::kRandomStart;
    EXPECT_EQ(random15(), 41);
    EXPECT_EQ(random15(), 18467);
    services::g_random_state = core::kRandomStart;
    EXPECT_EQ(random15(), 41);

    hooks.on_exit = [this](int status) { std::longjmp(exit_jump, 1 + status); };
    const int jumped = setjmp(exit_jump);
    if (jumped == 0) exit_program(3);
    EXPECT_EQ(jumped, 1 + 3);
    // A backend's own end of the run goes the same way.
    const int ended = setjmp(exit_jump);
    if (ended == 0) services::end_program(5);
    EXPECT_EQ(ended, 1 + 5);
}

}  // namespace
