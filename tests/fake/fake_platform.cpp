// The scripted platform: every function of the two platform headers, recorded
// and answered from the test's script.
#include "fake_platform.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "core/clock.h"
#include "core/random.h"
#include "display.h"
#include "input.h"

namespace fake {
namespace {

enum class KeyWhen : uint8_t { at_once, at_ms, at_call };

// When value is read, when decides its meaning: at_ms compares it with the last clock reading,
// at_call with the number of clock_ms calls, and at_once ignores it.
struct ScriptedKey {
    int16_t code;
    KeyWhen when;
    int64_t value;
};

// Everything the test scripts and the run leaves behind, apart from the screen and the log arrays.
// reset_platform puts it back field by field, so a new field that a test can change needs a line
// there, or it leaks into the next test.
struct State {
    size_t log_size = 0;
    size_t log_limit = kLogCapacity;
    size_t text_size = 0;
    bool text_full = false;  // a text did not fit: nothing more is recorded
    uint64_t counts[kCallKinds] = {};

    ClockFunction clock;
    int32_t (*clock_function)(uint64_t) = nullptr;  // the same, when it is a plain function
    uint32_t clock_delay = 0;                       // sum of line_to costs, wrapping
    int32_t line_cost = 0;
    Drawing drawing = Drawing::everything;
    int32_t last_clock = 0;
    uint64_t clock_budget = 0;

    std::deque<ScriptedKey> keys;
    std::string input;
    // Bytes of input before this index have been read; type() drops them once all are used up.
    size_t input_pos = 0;
    std::function<void()> input_hook;

    bool graphics_supported = true;
    std::vector<int16_t> random_script;
    size_t random_pos = 0;
    uint32_t random_state = core::kRandomStart;

    bool running = false;
    bool exited = false;
    int stop_status = 0;
    std::jmp_buf jump;
};

State g;
core::Screen g_screen;
Record g_log[kLogCapacity];
char g_log_text[kLogTextCapacity];

// Counting comes first and happens even when the log is full or switched off, because clock_ms
// takes its n from the count and key_due tests it. With the count behind the early return, a log
// limit would freeze the clock script.
void record(Call c, int32_t a0 = 0, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0, int32_t result = 0,
            const char* text = nullptr) {
    ++g.counts[static_cast<unsigned>(c)];
    if (g.log_size >= g.log_limit || g.text_full) return;
    std::string_view copy;
    if (text) {
        const size_t length = std::strlen(text);
        // Written as a subtraction so that it cannot overflow; text_size never passes the
        // capacity. The terminating zero is not stored, so the view made below carries the length.
        if (length > kLogTextCapacity - g.text_size) {
            g.text_full = true;  // the log ends here, as if full
            return;
        }
        char* at = g_log_text + g.text_size;
        std::memcpy(at, text, length);
        g.text_size += length;
        copy = std::string_view(at, length);
    }
    // One copy of the whole record: cheaper under the address sanitizer than
    // a checked store for every field.
    const Record r{c, {a0, a1, a2, a3}, result, copy};
    // The fields go in through one block copy, and log_size moves on only here, so a text that was
    // refused above leaves no half-made record.
    std::memcpy(&g_log[g.log_size++], &r, sizeof r);
}

// The screen as set_video_mode(18) leaves it; with only the end points drawn,
// the pixels are left alone as well.
void screen_reset() {
    if (g.drawing == Drawing::everything) {
        core::screen_reset(g_screen);
        return;
    }
    core::screen_set_origin(g_screen, 0, 0);
    core::screen_set_color(g_screen, 0);
    core::screen_move_to(g_screen, 0, 0);
    std::memcpy(g_screen.palette, core::kDefaultPalette, sizeof g_screen.palette);
    g_screen.text_column = g_screen.text_row = 0;
}

// A pixel in physical coordinates, when it is on the screen.
void set_pixel(int32_t x, int32_t y, int16_t color) {
    // Callers add position and origin in 32 bits before this test. A sum such as 32767 + 320 =
    // 33087 is therefore seen as off the screen instead of wrapping to a negative value.
    if (x >= 0 && x < core::kScreenWidth && y >= 0 && y < core::kScreenHeight) {
        g_screen.pixels[y][x] = static_cast<uint8_t>(color & 15);
    }
}

// Leaves the program under test by jumping back into run(). No destructor runs in the frames that
// are skipped, so body and the functions it calls must not hold an object that needs one at a
// point where the run can stop.
[[noreturn]] void stop_run(int status, bool through_exit) {
    // Outside run() the jump buffer is unset or belongs to a frame that has returned, and jumping
    // to it would be undefined.
    if (!g.running) {
        std::fprintf(stderr, "fake platform: the program ended (status %d) outside fake::run\n", status);
        std::abort();
    }
    g.exited = through_exit;
    g.stop_status = status;
    std::longjmp(g.jump, 1);
}

bool key_due(const ScriptedKey& k) {
    switch (k.when) {
        case KeyWhen::at_once:
            return true;
        case KeyWhen::at_ms:
            // last_clock is 0 before the first reading, so without the count test a key pushed for
            // 0 ms would be due before the clock was ever read.
            return g.counts[static_cast<unsigned>(Call::clock_ms)] > 0 && g.last_clock >= k.value;
        case KeyWhen::at_call:
            return g.counts[static_cast<unsigned>(Call::clock_ms)] >= static_cast<uint64_t>(k.value);
    }
    return false;
}

const char* call_name(Call c) {
    // Indexed by the value of Call, so the order must match the enum in the header.
    static const char* const names[kCallKinds] = {
        "set_video_mode", "set_logical_origin", "set_color",  "move_to",     "line_to",
        "clear_screen",   "remap_palette",      "print_text", "key_pending", "read_key",
        "read_char",      "clock_ms",           "random15",   "exit_program"};
    return names[static_cast<unsigned>(c)];
}

// print_text falls under the default as well: to_string writes its text itself and never asks for
// its argument count.
int arg_count(Call c) {
    switch (c) {
        case Call::set_video_mode:
        case Call::set_color:
        case Call::exit_program:
            return 1;
        case Call::set_logical_origin:
        case Call::move_to:
        case Call::line_to:
        case Call::remap_palette:
            return 2;
        default:
            return 0;
    }
}

bool has_result(Call c) {
    switch (c) {
        case Call::set_video_mode:
        case Call::key_pending:
        case Call::read_key:
        case Call::read_char:
        case Call::clock_ms:
        case Call::random15:
            return true;
        default:
            return false;
    }
}

std::string escaped(std::string_view text) {
    std::string out = "\"";
    // Taking each byte as unsigned keeps bytes from 128 up out of the ch < 32 range as negative
    // numbers and gives them two hex digits: byte 200 becomes \xc8.
    for (unsigned char ch : text) {
        if (ch == '\n') {
            out += "\\n";
        } else if (ch == '"' || ch == '\\') {
            out += '\\';
            out += static_cast<char>(ch);
        } else if (ch < 32 || ch >= 127) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", ch);
            out += buf;
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out + "\"";
}

}  // namespace

Log log() { return Log{g_log, g.log_size}; }

std::string to_string(const Record& r) {
    std::string s = call_name(r.call);
    s += '(';
    if (r.call == Call::print_text) {
        s += escaped(r.text);
    } else {
        for (int i = 0; i < arg_count(r.call); ++i) {
            if (i) s += ',';
            s += std::to_string(r.args[i]);
        }
    }
    s += ')';
    if (has_result(r.call)) s += "=" + std::to_string(r.result);
    return s;
}

// The records are copies, but their text still points into the log's text store, so clear_log ends
// its validity here too.
std::vector<Record> calls(CallMask which) {
    std::vector<Record> out;
    for (const Record& r : log())
        if (which & mask(r.call)) out.push_back(r);
    return out;
}

std::vector<std::string> trace(CallMask which) {
    std::vector<std::string> out;
    for (const Record& r : log())
        if (which & mask(r.call)) out.push_back(to_string(r));
    return out;
}

uint64_t count(Call c) { return g.counts[static_cast<unsigned>(c)]; }

void set_log_limit(size_t limit) {
    g.log_limit = limit < kLogCapacity ? limit : kLogCapacity;
    // Lowering the limit drops the newest records. The text bytes they used stay taken until
    // clear_log.
    if (g.log_size > g.log_limit) g.log_size = g.log_limit;
}

void clear_log() {
    g.log_size = 0;
    g.text_size = 0;
    g.text_full = false;
}

const core::Screen& screen() { return g_screen; }

// There is no range check: x and y must lie on the screen. The array is indexed by row first.
uint8_t pixel(int x, int y) { return g_screen.pixels[y][x]; }

void set_clock(ClockFunction base) {
    // target() finds a plain function pointer only when exactly that type is stored; a lambda
    // gives null, and clock_ms then goes through g.clock. The pointer must be fetched before base
    // is moved from.
    auto* const function = base.target<int32_t (*)(uint64_t)>();
    g.clock_function = function ? *function : nullptr;
    g.clock = std::move(base);
}

void clock_steps(int32_t start, int32_t step) {
    set_clock([start, step](uint64_t n) {
        // Unsigned arithmetic makes overflow wrap instead of being undefined. Cutting n to 32 bits
        // changes nothing, as the result is taken modulo 2^32 anyway. With start 100 and step 10,
        // the third call has n = 2 and gives 120.
        return static_cast<int32_t>(static_cast<uint32_t>(start) +
                                    static_cast<uint32_t>(n) * static_cast<uint32_t>(step));
    });
}

void clock_pc(int32_t calls_per_tick) {
    set_clock([calls_per_tick](uint64_t n) {
        // calls_per_tick must be positive. With 3, calls 0 to 2 read tick 0 and calls 3 to 5 read
        // tick 1.
        return core::pc_clock_ms_at_tick(n / static_cast<uint64_t>(calls_per_tick));
    });
}

void set_line_cost(int32_t ms) { g.line_cost = ms; }

void set_drawing(Drawing drawing) { g.drawing = drawing; }

int32_t now() { return g.last_clock; }

// The budget is compared with the calls counted since the reset, not since the start of a run, so
// a second run under the same budget has only the remainder left.
void set_clock_budget(uint64_t calls) { g.clock_budget = calls; }

void push_key(int16_t code) { g.keys.push_back({code, KeyWhen::at_once, 0}); }

void push_key_at_ms(int16_t code, int32_t ms) { g.keys.push_back({code, KeyWhen::at_ms, ms}); }

void push_key_at_call(int16_t code, uint64_t calls) {
    g.keys.push_back({code, KeyWhen::at_call, static_cast<int64_t>(calls)});
}

void push_keys(std::string_view codes) {
    // Through unsigned char, byte 200 is pushed as 200 and not as -56.
    for (unsigned char ch : codes) push_key(ch);
}

size_t keys_waiting() { return g.keys.size(); }

void type(std::string_view bytes) {
    // Starting afresh once everything is read keeps the buffer from growing when a hook types
    // again and again.
    if (g.input_pos == g.input.size()) {
        g.input.clear();
        g.input_pos = 0;
    }
    g.input.append(bytes);
}

void on_read_char_wait(std::function<void()> hook) { g.input_hook = std::move(hook); }

size_t input_left() { return g.input.size() - g.input_pos; }

void set_graphics_supported(bool supported) { g.graphics_supported = supported; }

// The generator's own state is left alone, so the real sequence goes on from where it stood once
// the script is used up.
void script_random(std::vector<int16_t> values) {
    g.random_script = std::move(values);
    g.random_pos = 0;
}

int run(int (*body)()) {
    g.running = true;
    g.exited = false;
    // The status travels through static state, so no local needs to survive the jump.
    if (setjmp(g.jump) == 0) g.stop_status = body();
    g.running = false;
    return g.stop_status;
}

bool exited() { return g.exited; }

void reset_platform() {
    clear_log();
    g.log_limit = kLogCapacity;
    for (uint64_t& c : g.counts) c = 0;
    // Replaces both g.clock and g.clock_function, so no earlier clock script survives.
    clock_steps(0, 1);
    g.clock_delay = 0;
    g.line_cost = 0;
    g.drawing = Drawing::everything;
    g.last_clock = 0;
    g.clock_budget = 0;
    g.keys.clear();
    g.input.clear();
    g.input_pos = 0;
    g.input_hook = nullptr;
    g.graphics_supported = true;
    g.random_script.clear();
    g.random_pos = 0;
    g.random_state = core::kRandomStart;
    g.running = false;
    g.exited = false;
    core::screen_reset(g_screen);
}

}  // namespace fake

// ---- display.h -------------------------------------------------------------

using fake::Call;

// Only the graphics mode can fail, and then the screen is left as it was. Other modes return 1
// without touching the screen.
int16_t set_video_mode(int16_t mode) {
    int16_t ok = 1;
    if (mode == kGraphicsMode) {
        ok = fake::g.graphics_supported ? 1 : 0;
        if (ok) fake::screen_reset();
    }
    fake::record(Call::set_video_mode, mode, 0, 0, 0, ok);
    return ok;
}

void set_logical_origin(int16_t x, int16_t y) {
    fake::record(Call::set_logical_origin, x, y);
    core::screen_set_origin(fake::g_screen, x, y);
}

void set_color(int16_t index) {
    fake::record(Call::set_color, index);
    core::screen_set_color(fake::g_screen, index);
}

void move_to(int16_t x, int16_t y) {
    fake::record(Call::move_to, x, y);
    core::screen_move_to(fake::g_screen, x, y);
}

void line_to(int16_t x, int16_t y) {
    fake::record(Call::line_to, x, y);
    core::Screen& s = fake::g_screen;
    if (fake::g.drawing == fake::Drawing::everything) {
        core::screen_line_to(s, x, y);
    } else {
        // The start point comes from the position before this call, so it must be set before
        // screen_move_to replaces that position. The move makes the next line start here, as after
        // a full drawing.
        fake::set_pixel(int32_t{s.pos_x} + s.origin_x, int32_t{s.pos_y} + s.origin_y, s.color);
        fake::set_pixel(int32_t{x} + s.origin_x, int32_t{y} + s.origin_y, s.color);
        core::screen_move_to(s, x, y);
    }
    // Charged in both drawing modes and seen from the next clock_ms on.
    fake::g.clock_delay += static_cast<uint32_t>(fake::g.line_cost);
}

void clear_screen() {
    fake::record(Call::clear_screen);
    if (fake::g.drawing == fake::Drawing::everything) core::screen_clear(fake::g_screen);
}

void remap_palette(int16_t index, int32_t color) {
    fake::record(Call::remap_palette, index, color);
    core::screen_remap(fake::g_screen, index, color);
}

void print_text(const char* text) {
    fake::record(Call::print_text, 0, 0, 0, 0, 0, text);
    if (fake::g.drawing == fake::Drawing::everything) {
        core::screen_draw_text(fake::g_screen, text, std::strlen(text));
    }
}

// ---- input.h ---------------------------------------------------------------

bool key_pending() {
    // Only looks at the first key and leaves it in the queue; a later key that is already due does
    // not count.
    const bool pending = !fake::g.keys.empty() && fake::key_due(fake::g.keys.front());
    fake::record(Call::key_pending, 0, 0, 0, 0, pending);
    return pending;
}

int16_t read_key() {
    if (fake::g.keys.empty()) {
        fake::record(Call::read_key, 0, 0, 0, 0, -1);
        fake::stop_run(fake::kStopped, false);
    }
    // key_due is not asked: a key whose time has not come is handed out at once.
    const int16_t code = fake::g.keys.front().code;
    fake::g.keys.pop_front();
    fake::record(Call::read_key, 0, 0, 0, 0, code);
    return code;
}

int16_t read_char() {
    if (fake::input_left() == 0 && fake::g.input_hook) fake::g.input_hook();
    int16_t ch = -1;
    // The unsigned cast makes byte 255 read as 255, distinct from the -1 that means end of input.
    if (fake::input_left() > 0) ch = static_cast<unsigned char>(fake::g.input[fake::g.input_pos++]);
    fake::record(Call::read_char, 0, 0, 0, 0, ch);
    return ch;
}

int32_t clock_ms() {
    const uint64_t n = fake::count(Call::clock_ms);
    // Tested before the call is recorded, so the refused call is not counted: a budget of 4 leaves
    // the count at 4.
    if (fake::g.clock_budget != 0 && n >= fake::g.clock_budget) fake::stop_run(fake::kStopped, false);
    const auto& g = fake::g;
    const uint32_t base = static_cast<uint32_t>(g.clock_function ? g.clock_function(n) : g.clock(n));
    // With steps of 1 and a line cost of 7, the second reading after two lines is 1 + 14 = 15.
    const int32_t value = static_cast<int32_t>(base + fake::g.clock_delay);
    fake::g.last_clock = value;
    fake::record(Call::clock_ms, 0, 0, 0, 0, value);
    return value;
}

int16_t random15() {
    int16_t value;
    if (fake::g.random_pos < fake::g.random_script.size()) {
        value = fake::g.random_script[fake::g.random_pos++];
    } else {
        value = core::random15_next(fake::g.random_state);
    }
    fake::record(Call::random15, 0, 0, 0, 0, value);
    return value;
}

void exit_program(int16_t status) {
    // Recorded first, because stop_run does not return.
    fake::record(Call::exit_program, status);
    fake::stop_run(status, true);
}
