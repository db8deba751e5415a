// How the saver starts, on its own standard-stream hooks and the shared
// services, with the backend double recording what each present would show:
// the title is drawn and cleared before anything is shown, the start options'
// keys are read before the first present, nothing goes to standard output and
// standard input stays unread.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "animation.h"
#include "backend_double.h"
#include "core/keyboard.h"
#include "saver/saver_options.h"
#include "services/backend.h"
#include "services/services.h"

namespace {

// What the screen held at one present (a pump of the output's events).
struct Shown {
    int lit = 0;
    int title_cells_lit = 0;  // pixels lit in the cells of the title's "KAVORT"
    int16_t horizontal = 0, vertical = 0;
    int16_t tail = 0, speed = 0;
};

struct StartRun {
    int waits_before_first_present = 0;
    std::vector<Shown> shown;
    size_t stop_after = 1;
    std::jmp_buf stop;
};

StartRun* g_run = nullptr;

// The title's first line, "KAVORT" at text column 34 of row 1 (8 x 16 cells).
constexpr int kTitleX = 34 * 8, kTitleY = 16, kTitleWidth = 6 * 8, kTitleHeight = 16;

Shown snapshot() {
    Shown s;
    for (int y = 0; y < core::kScreenHeight; ++y) {
        for (int x = 0; x < core::kScreenWidth; ++x) {
            if (services::g_screen.pixels[y][x] == 0) continue;
            ++s.lit;
            s.title_cells_lit +=
                x >= kTitleX && x < kTitleX + kTitleWidth && y >= kTitleY && y < kTitleY + kTitleHeight;
        }
    }
    s.horizontal = drawing.horizontal_symmetry;
    s.vertical = drawing.vertical_symmetry;
    s.tail = tracks.tail_length;
    s.speed = tracks.maximum_increment;
    return s;
}

}  // namespace

namespace {

// Standard input a pipe holding `bytes`, standard output a pipe of its own,
// for the length of a test; the old ones back afterwards.
class Streams {
public:
    explicit Streams(const std::string& bytes) {
        int in[2], out[2];
        ok_ = pipe(in) == 0 && pipe(out) == 0;
        if (!ok_) return;
        ok_ = write(in[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        close(in[1]);
        fcntl(out[0], F_SETFL, O_NONBLOCK);
        fcntl(in[0], F_SETFL, O_NONBLOCK);
        saved_in_ = dup(STDIN_FILENO);
        saved_out_ = dup(STDOUT_FILENO);
        // What the test runner has buffered belongs on the old standard
        // output, not in the pipe the test reads.
        std::fflush(stdout);
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(in[0]);
        close(out[1]);
        out_ = out[0];
    }
    ~Streams() {
        if (!ok_) return;
        std::fflush(stdout);
        dup2(saved_in_, STDIN_FILENO);
        dup2(saved_out_, STDOUT_FILENO);
        close(saved_in_);
        close(saved_out_);
        close(out_);
    }
    bool ok() const { return ok_; }
    // What is left to read on standard input, and what went to standard output.
    std::string left_on_input() const { return drain(STDIN_FILENO); }
    std::string written() const {
        std::fflush(stdout);
        return drain(out_);
    }

private:
    static std::string drain(int fd) {
        std::string text;
        char buffer[256];
        ssize_t n;
        while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
        return text;
    }
    bool ok_ = false;
    int saved_in_ = -1, saved_out_ = -1, out_ = -1;
};

// Runs the program until `presents` presents have been made: on the backend
// double, a present is a snapshot of the screen, and the run stops after the
// presents it asked for.
void run_until(StartRun& run, size_t presents) {
    g_run = &run;
    run.stop_after = presents;
    backend_double::Double& hooks = backend_double::hooks();
    hooks = {};
    hooks.on_pump = [] {
        g_run->shown.push_back(snapshot());
        if (g_run->shown.size() >= g_run->stop_after) std::longjmp(g_run->stop, 1);
    };
    hooks.on_wait = [](int) {
        if (g_run->shown.empty()) ++g_run->waits_before_first_present;
        backend::pump_events();
    };
    hooks.on_exit = [](int) { std::longjmp(g_run->stop, 2); };
    if (setjmp(run.stop) == 0) run_program();
    g_run = nullptr;
}

TEST(SaverStart, ShowsNoTitleAndNothingBeforeTheFirstFrame) {
    Streams streams("\n\n\n");
    ASSERT_TRUE(streams.ok());
    StartRun run;
    run_until(run, 3);
    ASSERT_EQ(run.shown.size(), 3u);
    // The title was drawn and cleared without a present between: the first
    // present shows the first frame's line, a short one near the centre.
    EXPECT_EQ(run.waits_before_first_present, 0);
    EXPECT_GT(run.shown[0].lit, 0);
    EXPECT_LT(run.shown[0].lit, 400);
    for (const Shown& s : run.shown) EXPECT_EQ(s.title_cells_lit, 0);
    EXPECT_EQ(streams.written(), "");
    EXPECT_EQ(streams.left_on_input(), "\n\n\n");
}

TEST(SaverStart, ReadsTheStartOptionsKeysBeforeTheFirstPresent) {
    Streams streams("");
    ASSERT_TRUE(streams.ok());
    saver::Options options;
    options.tail = 10;
    options.speed = 7;
    options.mirror = saver::Mirror::kBoth;
    for (uint8_t code : saver::start_keys(options))
        ASSERT_TRUE(core::key_queue_push(services::g_keys, &code, 1));
    StartRun run;
    run_until(run, 2);
    ASSERT_EQ(run.shown.size(), 2u);
    // The first frame's line was drawn unmirrored and cleared by h and v: the
    // first present shows nothing, the options all in force.
    EXPECT_EQ(run.shown[0].lit, 0);
    EXPECT_EQ(run.shown[0].horizontal, 1);
    EXPECT_EQ(run.shown[0].vertical, 1);
    EXPECT_EQ(run.shown[0].tail, 10);
    EXPECT_EQ(run.shown[0].speed, 7);
    EXPECT_TRUE(core::key_queue_empty(services::g_keys));
}

}  // namespace
