// The real program in a private Xvfb, under floods of keys, window changes and
// bad standard input: it must not crash or hang, must keep animating, must end
// on Esc with status 0, and its resident memory must stay flat.
// GoogleTest before the X headers, whose macros (None, Bool, ...) clash with it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <X11/keysym.h>

#include "picture.h"
#include "session.h"
#include "x_session.h"

namespace {

using e2e::Child;
using e2e::milliseconds;

// Limits for what a working program does at once; on a loaded machine it may
// take seconds, so they only tell a hang from a delay.
constexpr milliseconds kDrawTimeout{30000};
constexpr milliseconds kExitTimeout{30000};
// A flood of 10,000 keystrokes takes a second to drain here, and ten times
// that on two cores shared with seven other tests under the sanitizers.
constexpr milliseconds kDrainTimeout{60000};
// Resident growth allowed across a few dozen keystrokes read from redirected
// standard input. The program's own state is fixed and nothing there queues up.
constexpr long kFlatKb = 4096;
#ifdef KAVORT_RESIDENT_MEMORY_UNJUDGED
constexpr bool kJudgeResidentMemory = false;
#else
constexpr bool kJudgeResidentMemory = true;
#endif

class RealProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(xvfb_.running()) << "Xvfb did not start: " << xvfb_.error();
        client_ = std::make_unique<e2e::XClient>(xvfb_.display());
        ASSERT_TRUE(client_->connected());
    }

    // Starts the program; its standard input can be fed before wait_window().
    void launch(const Child::Streams& streams) {
        program_ = std::make_unique<Child>(KAVORT_PROGRAM, xvfb_.display(), streams);
        ASSERT_TRUE(program_->started()) << "cannot start " << KAVORT_PROGRAM;
    }

    // Waits for the program's window and gives it the focus.
    void wait_window() {
        auto w = client_->find_window(e2e::kWindowTitle, e2e::kStartTimeout);
        if (!w) {
            const auto status = program_->wait_exit(milliseconds(0));
            FAIL() << "no window; " << (status ? "exit status " + std::to_string(*status) : "still running")
                   << "; stderr: " << program_->errors();
        }
        window_ = *w;
        ASSERT_TRUE(client_->focus(window_)) << "the window never got the keyboard focus";
    }

    void start(const Child::Streams& streams) {
        launch(streams);
        if (!HasFatalFailure()) wait_window();
    }

    // Starts with the window keyboard as the console and gets past the title screen.
    void start_animating() {
        start(Child::Input::kDevNull);
        if (HasFatalFailure()) return;
        client_->tap(XK_Return);
        ASSERT_TRUE(client_->shown_changes(window_, kDrawTimeout)) << "no animation after Enter";
    }

    // Waits until the program has handled every key sent so far: only then is
    // a key sent next sure to reach a key queue with room for it.
    void wait_keys_handled() {
        ASSERT_TRUE(client_->wait_events_handled(window_, kDrainTimeout))
            << "the keys were not handled within " << kDrainTimeout.count() << " ms";
    }

    void wait_title_shown() {
        const bool shown = e2e::wait_until(
            [&] {
                const auto p = client_->grab(window_);
                return p && *p == e2e::title_picture();
            },
            kDrawTimeout);
        ASSERT_TRUE(shown) << "no title screen";
    }

    // The title screen, shown whole, stays as it is: it waits for its line.
    void expect_title_waits() {
        wait_title_shown();
        if (HasFatalFailure()) return;
        EXPECT_FALSE(client_->shown_changes(window_, milliseconds(1000))) << "title screen did not wait";
    }

    void expect_animating(const char* when) {
        EXPECT_TRUE(program_->running()) << when << "; stderr: " << program_->errors();
        EXPECT_TRUE(client_->shown_changes(window_, kDrawTimeout)) << "picture frozen " << when;
    }

    // Resident memory grew by no more than kFlatKb since `before_kb`.
    void expect_flat(long before_kb, const char* what) {
        const long after_kb = program_->resident_kb();
        std::printf("resident memory %s: %ld kB before, %ld kB after\n", what, before_kb, after_kb);
        EXPECT_GT(before_kb, 0);
        if (kJudgeResidentMemory) {
            EXPECT_LE(after_kb - before_kb, kFlatKb)
                << what << ": " << before_kb << " kB before, " << after_kb;
        }
    }

    // With standard input redirected the title screen takes its character
    // without waiting for a line end; Space and f read more of it, and with
    // input waiting each returns at once, so the animation goes on.
    void reads_from_input(int reads) {
        expect_animating("with standard input redirected");
        const long before_kb = program_->resident_kb();
        for (int i = 0; i < reads; ++i) {
            client_->tap(i % 2 ? XK_f : XK_space);
            e2e::sleep_for(milliseconds(30));
        }
        expect_animating("after reads of standard input");
        expect_flat(before_kb, "across reads of standard input");
        expect_esc_ends();
    }

    // Esc ends the program after its batch, with status 0.
    void expect_esc_ends() {
        client_->tap(XK_Escape);
        auto status = program_->wait_exit(kExitTimeout);
        ASSERT_TRUE(status.has_value()) << "still running " << kExitTimeout.count() << " ms after Esc";
        EXPECT_EQ(*status, 0) << "stderr: " << program_->errors();
    }

    // The window at twice the picture's size, 1280 x 960, and room around it
    // for a window manager's frame, so that all of it can be read.
    e2e::Xvfb xvfb_{1400, 1050};
    std::unique_ptr<e2e::XClient> client_;
    std::unique_ptr<Child> program_;
    Window window_ = 0;
};

// The keys of the floods: commands and keys that do nothing, ordinary and
// extended, but none that waits for input or ends the program.
const std::vector<unsigned long> kCommandKeys = {XK_x,    XK_c,      XK_h,   XK_v,  XK_i,
                                                 XK_0,    XK_7,      XK_9,   XK_Up, XK_F1,
                                                 XK_Home, XK_Return, XK_Tab, XK_H,  XK_BackSpace};

TEST_F(RealProgram, TenThousandKeystrokesAtOnce) {
    start_animating();
    if (HasFatalFailure()) return;

    std::vector<unsigned long> every_key = kCommandKeys;
    for (unsigned long k = XK_a; k <= XK_z; ++k) every_key.push_back(k);
    for (unsigned long k : {XK_space, XK_f, XK_f, XK_space, XK_Return, XK_BackSpace, XK_Left, XK_F12}) {
        every_key.push_back(k);
    }
    const struct {
        const char* name;
        const std::vector<unsigned long>& keys;
    } floods[] = {
        {"commands", kCommandKeys},
        {"commands again", kCommandKeys},
        // Space and f too: the title screen and the pause take the keys behind
        // them as a typed line (echoed, edited, at most 127 characters) until
        // an Enter. The key queue holds 64 codes and drops the rest of a flood,
        // so the program may be left waiting; once the flood is handled, one
        // more Enter ends any wait left.
        {"every key", every_key},
    };
    for (const auto& flood : floods) {
        SCOPED_TRACE(flood.name);
        client_->tap_burst(flood.keys, 10000);
        wait_keys_handled();
        if (HasFatalFailure()) return;
        client_->tap(XK_Return);
        expect_animating("after 10,000 keystrokes");
    }
    expect_esc_ends();
}

// A leak on the way of a keystroke grows with every keystroke; the rest does
// not. SDL's and Xlib's event queues keep the entries they once needed and
// reuse them, so a flood grows the program only when it queues more events at
// once than any flood before: by at most what one flood queues, about 800
// bytes a keystroke (a flood of 10,000 has grown it by 8 MB), however many
// floods follow. Floods of 200 keystrokes, each handled before the next, can so
// move resident memory by 160 kB and the allocator's own bookkeeping (measured:
// under 40 kB across 150 such floods, on all cores and on two shared with seven
// other tests), while 30,000 keystrokes that each leak the smallest block the
// C allocator hands out, 32 bytes, grow it by 960 kB.
TEST_F(RealProgram, ResidentMemoryFlatAcrossThirtyThousandKeystrokes) {
    if (!kJudgeResidentMemory) GTEST_SKIP() << "resident memory is the sanitizer's in this build";
    start_animating();
    if (HasFatalFailure()) return;
    constexpr int kFloods = 150;
    constexpr int kKeystrokes = 200;
    constexpr long kAllowedKb = 512;
    auto flood = [&] {
        client_->tap_burst(kCommandKeys, kKeystrokes);
        wait_keys_handled();
    };
    for (int i = 0; i < 5 && !HasFatalFailure(); ++i) flood();  // the queues' entries for one flood
    const long before_kb = program_->resident_kb();
    for (int i = 0; i < kFloods && !HasFatalFailure(); ++i) flood();
    if (HasFatalFailure()) return;
    const long after_kb = program_->resident_kb();
    std::printf("resident memory across %d keystrokes: %ld kB before, %ld kB after\n", kFloods * kKeystrokes,
                before_kb, after_kb);
    EXPECT_GT(before_kb, 0);
    EXPECT_LE(after_kb - before_kb, kAllowedKb) << before_kb << " kB before, " << after_kb << " kB after";
    expect_animating("after the keystrokes");
    expect_esc_ends();
}

TEST_F(RealProgram, KeysHeldDownRepeat) {
    start_animating();
    if (HasFatalFailure()) return;
    // The server repeats a held key after 100 ms, 100 times a second (Xvfb
    // does so for XTest keys too: about 90 repeats in a second of holding).
    client_->set_auto_repeat(milliseconds(100), milliseconds(10));

    for (unsigned long key : {XK_c, XK_5, XK_Up, XK_h}) {
        client_->hold(key, milliseconds(1000));
        expect_animating("after a key was held down");
    }
    expect_esc_ends();
}

TEST_F(RealProgram, WindowResizedHiddenRestoredAndFullscreen) {
    start_animating();
    if (HasFatalFailure()) return;

    const struct {
        unsigned width, height;
    } sizes[] = {{320, 240}, {1000, 300}, {300, 1000}, {2600, 2000}, {1, 1}, {641, 481}};
    for (auto s : sizes) {
        client_->resize(window_, s.width, s.height);
        e2e::sleep_for(milliseconds(200));
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        EXPECT_TRUE(program_->running()) << "after a resize";
        if (s.width > 8) expect_animating("after a resize");
    }

    EXPECT_TRUE(client_->hide(window_)) << "the window was not minimised";
    e2e::sleep_for(milliseconds(1500));
    EXPECT_TRUE(program_->running()) << "while hidden";
    EXPECT_TRUE(client_->show(window_)) << "the window was not restored";
    EXPECT_TRUE(client_->focus(window_)) << "after it was restored";
    expect_animating("after it was restored");

    for (int toggle = 0; toggle < 4; ++toggle) {
        client_->tap_with(XK_Alt_L, XK_Return);
        e2e::sleep_for(milliseconds(300));
        EXPECT_TRUE(client_->focus(window_)) << "after Alt+Enter";
        expect_animating("after Alt+Enter");
    }
    expect_esc_ends();
}

TEST_F(RealProgram, ResidentMemoryFlatOverAMinute) {
    if (!kJudgeResidentMemory) GTEST_SKIP() << "resident memory is the sanitizer's in this build";
    start_animating();
    if (HasFatalFailure()) return;
    e2e::sleep_for(milliseconds(5000));  // past start-up and the first presents
    const long start_kb = program_->resident_kb();
    long peak_kb = start_kb;
    for (int second = 0; second < 60; second += 5) {
        e2e::sleep_for(milliseconds(5000));
        peak_kb = std::max(peak_kb, program_->resident_kb());
        ASSERT_TRUE(program_->running()) << program_->errors();
    }
    std::printf("resident memory over a minute: %ld kB at start, peak %ld kB\n", start_kb, peak_kb);
    EXPECT_GT(start_kb, 0);
    if (kJudgeResidentMemory) {
        EXPECT_LE(peak_kb - start_kb, 1024) << start_kb << " kB at start, peak " << peak_kb;
    }
    expect_animating("after a minute");
    expect_esc_ends();
}

// ---- modifiers under fast keys ---------------------------------------------------

// SDL takes a key's release for part of an auto-repeat, and drops it, when a
// press of the same key less than 2 ms later is already among the events it
// has read. A Ctrl released and pressed again within a burst of keys is so
// dropped, and to SDL Ctrl stays held for the keys between. The program is
// stopped while the burst is sent, so that it reads the whole burst at once,
// as a program behind a fast stream of keys does.
struct BurstCase {
    const char* name;
    unsigned long keysym;  // typed between the Ctrl release and the next Ctrl press
    const char* echoed;    // what the title screen's line shows of it
};

void PrintTo(const BurstCase& c, std::ostream* out) { *out << c.name; }

class CtrlReleasedInABurst : public RealProgram, public ::testing::WithParamInterface<BurstCase> {};

TEST_P(CtrlReleasedInABurst, LeavesTheNextKeyPlain) {
    const BurstCase c = GetParam();
    start(Child::Input::kDevNull);
    if (!HasFatalFailure()) wait_title_shown();
    if (HasFatalFailure()) return;

    ASSERT_EQ(kill(program_->pid(), SIGSTOP), 0);
    client_->send_keys({{XK_Control_L, true},
                        {XK_Control_L, false},
                        {c.keysym, true},
                        {c.keysym, false},
                        {XK_Control_L, true},
                        {XK_Control_L, false}});
    ASSERT_EQ(kill(program_->pid(), SIGCONT), 0);
    wait_keys_handled();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(program_->running()) << "the key ended the program";
    client_->tap(XK_z);  // and a key typed after the burst is plain too

    std::vector<std::string> texts = e2e::title_texts();
    texts.push_back(std::string(c.echoed) + "z");
    const e2e::Picture expected = e2e::render_texts(texts);
    std::optional<e2e::Picture> shown;
    const bool echoed = e2e::wait_until(
        [&] {
            shown = client_->grab(window_);
            return (shown && *shown == expected) || !program_->running();
        },
        kDrawTimeout);
    ASSERT_TRUE(echoed && program_->running()) << "the line does not show \"" << c.echoed << "z\"";
}

INSTANTIATE_TEST_SUITE_P(RealProgram, CtrlReleasedInABurst,
                         ::testing::Values(BurstCase{"Letter", XK_x, "x"}, BurstCase{"C", XK_c, "c"},
                                           BurstCase{"Pause", XK_Pause, ""}),
                         [](const auto& test) { return std::string(test.param.name); });

// The full path of a program found on PATH, or an empty string.
std::string on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string file = dir + "/" + name;
        if (!dir.empty() && access(file.c_str(), X_OK) == 0) return file;
    }
    return "";
}

// Keys as xdotool names them: key symbols, of which xdotool types those the
// keymap lacks by binding them to a spare key code for the moment, with the
// modifiers in front ("ctrl+shift+F30"). Drawn from `seed`, so every run
// sends the same keys; never a key that ends the program (Esc, Ctrl+C,
// Ctrl+Break: Break is Ctrl with Pause, so it is left out), Alt+Enter, which
// toggles fullscreen, or a default key binding of a window manager (Openbox:
// Print, Alt with Tab, space, F4 or an arrow, Super with F1 to F4, d, e or an
// arrow).
std::vector<std::string> random_keys(uint32_t seed, int count) {
    std::vector<std::string> keys;
    for (char c = 'a'; c <= 'z'; ++c) keys.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c) keys.emplace_back(1, c);
    for (int f = 1; f <= 35; ++f) keys.push_back("F" + std::to_string(f));
    for (const char* k :
         {"Up", "Down", "Left", "Right", "Home", "End", "Prior", "Next", "Insert", "Delete", "Pause", "Tab",
          "BackSpace", "Return", "KP_Enter", "space", "Scroll_Lock", "Num_Lock", "Caps_Lock", "Menu", "KP_5",
          "KP_Add", "Control_L", "Control_R", "Shift_L", "Shift_R", "Alt_L", "Alt_R", "Super_L", "Super_R",
          "ISO_Level3_Shift", "Multi_key", "dead_acute", "dead_circumflex",
          // Not on the default keymap.
          "Greek_alpha", "Greek_omega", "Cyrillic_ka", "Cyrillic_ya", "hebrew_aleph", "Arabic_alef",
          "Thai_kokai", "EuroSign", "ssharp", "udiaeresis", "ydiaeresis", "XF86AudioPlay", "XF86Calculator",
          "Hangul"}) {
        keys.push_back(k);
    }
    const std::vector<std::string> modifiers = {"",          "",           "",           "ctrl+",
                                                "shift+",    "alt+",       "super+",     "ctrl+shift+",
                                                "ctrl+alt+", "shift+alt+", "ctrl+super+"};
    const auto bound = [](const std::string& m, const std::string& k) {
        const bool ctrl = m.find("ctrl") != std::string::npos;
        const bool alt = m.find("alt") != std::string::npos;
        const bool super = m.find("super") != std::string::npos;
        const bool arrow = k == "Up" || k == "Down" || k == "Left" || k == "Right";
        return (ctrl && (k == "c" || k == "Pause")) || (alt && (k == "Return" || k == "KP_Enter")) ||
               (alt && (k == "Tab" || k == "space" || k == "F4" || arrow)) ||
               (super && (k == "F1" || k == "F2" || k == "F3" || k == "F4" || k == "d" || k == "e" || arrow));
    };
    std::mt19937 gen(seed);
    std::vector<std::string> out;
    while (static_cast<int>(out.size()) < count) {
        const std::string& k = keys[gen() % keys.size()];
        const std::string& m = modifiers[gen() % modifiers.size()];
        if (!bound(m, k)) out.push_back(m + k);
    }
    return out;
}

// Random keys with modifiers at full speed, as `xdotool key --delay 0` types
// them: SDL's count of held modifiers went wrong under these (the Ctrl+x,
// Ctrl+y case above), and Pause and c then ended the program as Ctrl+Break
// and Ctrl+C.
TEST_F(RealProgram, RandomKeysWithModifiersAtFullSpeed) {
    constexpr int kKeys = 2000;
    const std::string xdotool = on_path("xdotool");
    ASSERT_FALSE(xdotool.empty()) << "xdotool is not installed";
    start_animating();
    if (HasFatalFailure()) return;

    Child::Streams typing(Child::Input::kDevNull);
    typing.args = {"key", "--delay", "0"};
    for (const std::string& k : random_keys(454, kKeys)) typing.args.push_back(k);
    Child typist(xdotool, xvfb_.display(), typing);
    ASSERT_TRUE(typist.started());
    const auto typed = typist.wait_exit(kDrainTimeout);
    ASSERT_TRUE(typed) << "xdotool still typing after " << kDrainTimeout.count() << " ms";
    EXPECT_EQ(*typed, 0) << typist.errors();
    if (program_->running()) wait_keys_handled();
    ASSERT_TRUE(program_->running()) << "the keys ended the program; stderr: " << program_->errors();

    // The keys may have left a title screen or a pause waiting for its line,
    // and codes in the key queue that lead to another: each Enter ends one
    // wait. A title screen drawn is a change too, so the picture must change
    // twice running.
    const auto animating = [&] {
        return client_->shown_changes(window_, milliseconds(1000)) &&
               client_->shown_changes(window_, milliseconds(1000));
    };
    for (int i = 0; i < 70 && !animating(); ++i) {
        client_->tap(XK_Return);
        wait_keys_handled();
        if (HasFatalFailure()) return;
    }
    expect_animating("after the keys");
    expect_esc_ends();
}

// ---- standard input ------------------------------------------------------------

TEST_F(RealProgram, HundredMegabyteLineWithoutNewlineFromAPipe) {
    launch(Child::Input::kPipe);
    if (HasFatalFailure()) return;
    // A writer of its own pushes 100 MB with no newline as fast as the program reads.
    program_->feed_input(std::string(1 << 16, 'w'), 1600);
    wait_window();
    if (!HasFatalFailure()) reads_from_input(40);
}

TEST_F(RealProgram, HundredMegabyteFileWithoutNewline) {
    Child::Streams file(Child::Input::kFile);
    file.file_bytes = std::string(1 << 20, 'w');
    file.file_size = 100u << 20;
    start(file);
    if (!HasFatalFailure()) reads_from_input(40);
}

TEST_F(RealProgram, BinaryBytesAndNuls) {
    std::string bytes;
    std::mt19937 gen(7);
    for (int i = 0; i < 1 << 16; ++i) bytes += static_cast<char>(gen() & 0xff);
    bytes += std::string(4096, '\0') + std::string(4096, '\xff') + "\r\n\x1a\x04\x1b";
    Child::Streams file(Child::Input::kFile);
    file.file_bytes = bytes;
    start(file);
    if (!HasFatalFailure()) reads_from_input(60);
}

TEST_F(RealProgram, PipeClosedAfterAFewBytes) {
    launch(Child::Input::kPipe);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(program_->write_input("ab"));
    program_->close_input();
    wait_window();
    if (!HasFatalFailure()) reads_from_input(20);  // most of them at end of input
}

TEST_F(RealProgram, PipeClosedWhileTheTitleWaits) {
    start(Child::Input::kPipe);
    if (HasFatalFailure()) return;
    // Nothing written yet: the title screen waits for input.
    expect_title_waits();
    program_->close_input();
    // End of input ends the wait, and every later read returns at once.
    reads_from_input(20);
}

TEST_F(RealProgram, StandardInputClosed) {
    // With no standard input at all the window keyboard is the console; the
    // first descriptor the program opens must not be mistaken for input.
    start(Child::Input::kClosed);
    if (HasFatalFailure()) return;
    expect_title_waits();
    client_->tap(XK_Return);
    expect_animating("after Enter");
    expect_esc_ends();
}

TEST_F(RealProgram, StandardOutputClosedByItsReader) {
    // As in "kavort | head -c 1": the title's text goes to a pipe that nobody
    // reads any more. The text still shows on the screen, and the program
    // still ends with status 0.
    Child::Streams closed_output(Child::Input::kDevNull);
    closed_output.output = Child::Output::kClosedPipe;
    start(closed_output);
    if (HasFatalFailure()) return;
    client_->tap(XK_Return);
    expect_animating("with standard output closed");
    client_->tap(XK_space);  // the title again: more text for the closed pipe
    e2e::sleep_for(milliseconds(300));
    client_->tap(XK_Return);
    expect_animating("after the title was shown again");
    expect_esc_ends();
}

}  // namespace
