// The services over hooks that record what they are asked and answer from a
// script: what each platform call asks of a backend, and what it makes of the
// answers.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/random.h"
#include "display.h"
#include "input.h"
#include "services/backend.h"
#include "services/services.h"

namespace {

// What the hooks answer, and what they were asked.
struct Hooks {
    bool open_succeeds = true;
    bool active = false;
    bool stream = false;
    int64_t now = 0;
    std::vector<std::string> calls;  // "open", "redraw", "close", "pump", "wait"
    std::vector<int64_t> deadlines;  // of every wait_until, as given
    std::string out;                 // standard output
    std::string without_picture;     // show_text_without_picture
    // What read_standard_input answers, oldest first: bytes, "" for the end,
    // or no value for kNoInputYet. An empty script answers the end.
    std::deque<std::optional<std::string>> reads;
    // Run at each wait (keys arriving), after the clock moved to the deadline.
    std::function<void(int)> on_wait;
    std::jmp_buf exit_jump;
};

Hooks* g_hooks = nullptr;

}  // namespace

namespace backend {

int64_t elapsed_ns() { return g_hooks->now; }
bool video_open() {
    g_hooks->calls.push_back("open");
    if (g_hooks->open_succeeds) g_hooks->active = true;
    return g_hooks->open_succeeds;
}
void video_close() {
    g_hooks->calls.push_back("close");
    g_hooks->active = false;
}
bool video_active() { return g_hooks->active; }
void video_redraw_needed() { g_hooks->calls.push_back("redraw"); }
void pump_events() { g_hooks->calls.push_back("pump"); }
void wait_until(int64_t deadline_ns) {
    g_hooks->calls.push_back("wait");
    g_hooks->deadlines.push_back(deadline_ns);
    if (deadline_ns > g_hooks->now) g_hooks->now = deadline_ns;
    if (g_hooks->on_wait) g_hooks->on_wait(static_cast<int>(g_hooks->deadlines.size()));
}
void write_standard_output(const char* text, size_t length) { g_hooks->out.append(text, length); }
void show_text_without_picture(const char* text) { g_hooks->without_picture += text; }
bool standard_input_is_stream() { return g_hooks->stream; }
int64_t read_standard_input(uint8_t* bytes, int64_t size) {
    if (g_hooks->reads.empty()) return 0;
    const std::optional<std::string> next = g_hooks->reads.front();
    g_hooks->reads.pop_front();
    if (!next) return kNoInputYet;
    EXPECT_LE(static_cast<int64_t>(next->size()), size);
    std::memcpy(bytes, next->data(), next->size());
    return static_cast<int64_t>(next->size());
}
void exit_process(int status) { std::longjmp(g_hooks->exit_jump, 1 + status); }

}  // namespace backend

namespace {

void push_key(uint8_t code) { ASSERT_TRUE(core::key_queue_push(services::g_keys, &code, 1)); }

class Services : public testing::Test {
protected:
    void SetUp() override {
        g_hooks = &hooks;
        services::g_keys = {};
        core::screen_reset(services::g_screen);
    }
    void TearDown() override { g_hooks = nullptr; }
    Hooks hooks;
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

    const int jumped = setjmp(hooks.exit_jump);
    if (jumped == 0) exit_program(3);
    EXPECT_EQ(jumped, 1 + 3);
    // A backend's own end of the run goes the same way.
    const int ended = setjmp(hooks.exit_jump);
    if (ended == 0) services::end_program(5);
    EXPECT_EQ(ended, 1 + 5);
}

}  // namespace
