// A scripted stand-in for the platform, for tests. It implements every function
// of display.h and input.h (platform/api/): display calls are recorded and
// forwarded to a core::Screen, and the clock, the keys, standard input, the
// graphics mode and the random numbers follow a script the test sets up.
//
// Typical use:
//
//     fake::reset();                       // fake and animation records to their start
//     fake::type("\n");                    // Enter for the title screen
//     fake::push_key_at_call(27, 3);       // Esc once clock_ms has been read 3 times
//     int status = fake::run_program();    // whole program; 0 expected
//     auto calls = fake::trace(fake::kDisplayCalls);
//
// Defaults after reset(): mode 18 is supported, the clock advances 1 ms per
// clock_ms call starting at 0, line_to costs no time, no keys, empty standard
// input, the real random15 sequence, every call recorded, no clock budget.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "animation.h"
#include "core/screen.h"
#include "display.h"
#include "input.h"

namespace fake {

// ---- the call log --------------------------------------------------------

enum class Call : uint8_t {
    set_video_mode,
    set_logical_origin,
    set_color,
    move_to,
    line_to,
    clear_screen,
    remap_palette,
    print_text,
    key_pending,
    read_key,
    read_char,
    clock_ms,
    random15,
    exit_program,
};
inline constexpr int kCallKinds = 14;

using CallMask = uint32_t;
constexpr CallMask mask(Call c) { return CallMask{1} << static_cast<unsigned>(c); }
constexpr CallMask mask(std::initializer_list<Call> cs) {
    CallMask m = 0;
    for (Call c : cs) m |= mask(c);
    return m;
}
inline constexpr CallMask kAllCalls = (CallMask{1} << kCallKinds) - 1;
// The calls of display.h.
inline constexpr CallMask kDisplayCalls =
    mask({Call::set_video_mode, Call::set_logical_origin, Call::set_color, Call::move_to, Call::line_to,
          Call::clear_screen, Call::remap_palette, Call::print_text});
// Calls that happen only through the program's own decisions: everything except
// the polling calls clock_ms and key_pending, whose number depends on the clock script.
inline constexpr CallMask kActionCalls = kAllCalls & ~mask({Call::clock_ms, Call::key_pending});

// One platform call. args holds the integer arguments in order (unused ones 0);
// result is what the call returned (0 for functions without a result). text is
// the argument of print_text, copied into the log, and empty otherwise; it stays
// valid until the log is cleared.
struct Record {
    Call call;
    int32_t args[4];
    int32_t result;
    std::string_view text;
};

// The recorded calls, oldest first: a fixed block of plain records that
// recording never allocates for.
struct Log {
    const Record* records;
    size_t count;
    const Record* begin() const { return records; }
    const Record* end() const { return records + count; }
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const Record& operator[](size_t i) const { return records[i]; }
};
Log log();
// The recorded calls whose kind is in `which`, each as text: "line_to(3,-4)",
// "print_text(\"\\nKAVORT\")" (text escaped as a C string literal), "read_char()=10",
// "clock_ms()=5", "set_video_mode(18)=1", "key_pending()=1", "exit_program(0)".
// Results are shown for calls that have one.
std::vector<std::string> trace(CallMask which = kAllCalls);
std::string to_string(const Record& r);
// The recorded calls whose kind is in `which`.
std::vector<Record> calls(CallMask which);
// How many calls of this kind were made since reset; counted whether or not recorded.
uint64_t count(Call c);

// The log holds this many records and this many bytes of print_text texts;
// calls beyond either are counted but not recorded.
inline constexpr size_t kLogCapacity = size_t{1} << 20;
inline constexpr size_t kLogTextCapacity = size_t{1} << 20;
// Keeps at most `limit` records (no more than the capacity). 0 switches
// recording off. Default: the capacity.
inline constexpr size_t kUnlimited = SIZE_MAX;
void set_log_limit(size_t limit);
// Drops the records made so far (counts stay).
void clear_log();

// ---- the screen ----------------------------------------------------------

// The picture every display call draws into (set_video_mode(18) resets it).
const core::Screen& screen();
// Color index of a physical pixel.
uint8_t pixel(int x, int y);

enum class Drawing : uint8_t {
    // Every call draws into the screen as the real display does.
    everything,
    // line_to sets only the two end points of its segment, and clear_screen,
    // print_text and set_video_mode leave the pixels alone: for runs of
    // millions of frames whose checks read nothing but the end points of the
    // lines just drawn.
    end_points,
};
void set_drawing(Drawing drawing);  // default: everything

// ---- the clock -----------------------------------------------------------

// clock_ms returns base(n) + delay, wrapping as a 32-bit value: n is the number of
// clock_ms calls made before this one (0 for the first) and delay the sum of the
// line_to costs so far.
using ClockFunction = std::function<int32_t(uint64_t n)>;
void set_clock(ClockFunction base);
// base(n) = start + n * step.
void clock_steps(int32_t start, int32_t step);
// The PC's time of day as the core computes it (core/clock.h): one tick every
// `calls_per_tick` calls, read in hundredths of a second, so readings advance in
// steps of 50 or 60 ms.
void clock_pc(int32_t calls_per_tick);
// Each line_to moves the clock on by `ms`: drawing that takes time.
void set_line_cost(int32_t ms);
// The last value clock_ms returned (0 before the first call).
int32_t now();

// Ends run() with kStopped once clock_ms has been called `calls` times: a guard
// against a loop that never ends, or a way to stop a long run. 0: no budget.
void set_clock_budget(uint64_t calls);

// ---- the keys ------------------------------------------------------------

// Keys are handed out in the order they were pushed. The first waiting key is
// pending once its condition holds; the ones behind it wait for it.
void push_key(int16_t code);                          // pending at once
void push_key_at_ms(int16_t code, int32_t ms);        // once clock_ms returned >= ms
void push_key_at_call(int16_t code, uint64_t calls);  // once clock_ms was called `calls` times
void push_keys(std::string_view codes);               // each byte pending at once
size_t keys_waiting();
// read_key with nothing pushed would wait for ever: the fake then ends run() with kStopped.

// ---- standard input ------------------------------------------------------

// Appends bytes to the buffered standard input (as if typed and entered; no echo).
void type(std::string_view bytes);
// Called by read_char when nothing is buffered; it may call type(). If the buffer
// is still empty afterwards, read_char returns -1 (end of input).
void on_read_char_wait(std::function<void()> hook);
size_t input_left();

// ---- the rest ------------------------------------------------------------

// Whether set_video_mode(18) succeeds. set_video_mode(-1) always succeeds.
void set_graphics_supported(bool supported);
// random15 returns these values in order, then goes on with the real sequence.
void script_random(std::vector<int16_t> values);

// ---- running -------------------------------------------------------------

// Runs body and returns its result, or the status given to exit_program, or
// kStopped when the clock budget ran out or read_key had no key to give.
// exit_program outside run() aborts the test program.
inline constexpr int kStopped = -100000;  // outside the range of an exit status
int run(int (*body)());
// Whether the last run() ended through exit_program.
bool exited();

// The fake to its defaults; the screen to its reset state.
void reset_platform();

// The fake and the animation's three records to their start.
inline void reset() {
    reset_platform();
    main_loop = MainLoopState{};
    tracks = LineTracks{};
    drawing = DrawingState{};
}

// The whole program on the fake.
inline int run_program() { return run(&::run_program); }

}  // namespace fake
