// Fuzzes the whole program on the scripted fake platform. The input chooses
// the clock (steps of a few ms, or the PC's 50/60 ms ticks, optionally starting
// just before the 32-bit wrap), then a script of events placed at chosen
// clock_ms calls: key codes 0..255, lines of standard input that arrive when a
// read waits, forward clock jumps and spans of slow drawing. Events follow each
// other within a few readings, with now and then a long wait, so that laps of
// 100 frames are reached without every input running hundreds of frames. The
// script ends with Esc, so every run must end.
//
// Every platform call is checked against what the program must do
// (animation_invariants.h) at every clock_ms call and once the run is over:
// start-up and shut-down, the pacing of the frame wait and its keys, each
// frame's erase and new segment with their mirror copies, the tracks'
// movement, the variation of the increments and the batch color from the
// random numbers, every key command's effect, and the end points of each
// frame's last segment on the fake's screen. The fake draws nothing else.
#include <cstdlib>
#include <vector>

#include "animation_invariants.h"
#include "core/clock.h"
#include "fake_platform.h"
#include "fuzz_support.h"

namespace {

// Readings from one event to the next: a few, or now and then a long wait of
// 600, 60 to 300 frames by the clock. Two long waits at most, so that every lap
// boundary and the variation after an `i` stay reachable while a run of high
// bytes cannot make one input run thousands of frames.
constexpr int kLongWaits = 2;
uint64_t readings_until_next(uint8_t byte, int& long_waits_left) {
    if (byte < 248 || long_waits_left == 0) return byte % 16;
    --long_waits_left;
    return 600;
}

struct Event {
    uint64_t at_call;
    int32_t value;
};

struct Script {
    // The clock.
    bool pc_clock = false;
    uint32_t start_ms = 0;
    uint32_t step_ms = 1;      // steps mode
    int64_t start_ns = 0;      // PC mode
    int64_t ns_per_call = 0;   // PC mode
    std::vector<Event> jumps;  // clock jumps forward, in ms
    std::vector<Event> costs;  // line_to costs from that call on
    size_t next_jump = 0, next_cost = 0;
    uint64_t jumped_ms = 0;
    // Lines of standard input, handed out one per waiting read; then the end.
    std::vector<std::string> lines;
    size_t next_line = 0;

    invariants::Watch watch;
};

Script* script = nullptr;

void check(const char* broken) {
    if (broken) fuzz::fail(broken, __FILE__, __LINE__);
}

int32_t clock_reading(uint64_t n) {
    Script& s = *script;
    check(invariants::at_reading(s.watch));

    while (s.next_jump < s.jumps.size() && s.jumps[s.next_jump].at_call <= n) {
        s.jumped_ms += static_cast<uint32_t>(s.jumps[s.next_jump++].value);
    }
    while (s.next_cost < s.costs.size() && s.costs[s.next_cost].at_call <= n) {
        fake::set_line_cost(s.costs[s.next_cost++].value);
    }
    if (s.pc_clock) {
        const int64_t jumped_ns = static_cast<int64_t>(s.jumped_ms) * 1000000;
        return core::pc_clock_ms(s.start_ns + static_cast<int64_t>(n) * s.ns_per_call + jumped_ns);
    }
    return static_cast<int32_t>(s.start_ms + static_cast<uint32_t>(n) * s.step_ms +
                                static_cast<uint32_t>(s.jumped_ms));
}

// A read found nothing buffered: the next scripted line arrives.
void line_arrives() {
    Script& s = *script;
    if (s.next_line < s.lines.size()) fake::type(s.lines[s.next_line++]);
}

void read_script(Script& s, fuzz::Bytes& in) {
    const uint8_t clock = in.byte();
    const bool near_wrap = clock & 4;
    const uint32_t offset_ms = in.u16();
    if (clock & 1) {
        s.pc_clock = true;
        // 3..10 readings per tick of about 55 ms. With 2 the frame's start
        // falls on the tick's last reading, so the wait shows its period gone
        // at once and keys are read only when the drift of the two periods
        // lets one through, every few hundred frames; with 1 never.
        s.ns_per_call = 55000000 / ((clock >> 4 & 7) + 3);
        s.start_ns = near_wrap ? (int64_t{1} << 31) * 1000000 - int64_t{offset_ms} * 1000000 : 0;
    } else {
        s.step_ms = (clock >> 4 & 3) + 1;
        s.start_ms = near_wrap ? (uint32_t{1} << 31) - offset_ms : offset_ms;
    }
    fake::set_graphics_supported(clock != 0xff);

    uint64_t call = 0;
    int long_waits_left = kLongWaits;
    while (!in.empty()) {
        const uint8_t op = in.byte();
        call += readings_until_next(in.byte(), long_waits_left);
        switch (op % 8) {
            case 0:
            case 1:
            case 2:
                fake::push_key_at_call(in.byte(), call);
                break;
            case 3: {  // a burst of keys at once
                for (int n = in.byte() % 16; n > 0; --n) fake::push_key_at_call(in.byte(), call);
                break;
            }
            case 4: {  // a line of standard input; an empty one is the end of input
                std::string line(in.byte() % 24, '\0');
                line.resize(in.take(reinterpret_cast<uint8_t*>(line.data()), line.size()));
                if (!line.empty() && (op & 8)) line.back() = '\n';
                s.lines.push_back(line);
                break;
            }
            case 5: {  // the clock jumps forward
                const uint16_t amount = in.u16();
                s.jumps.push_back({call, (op & 8) ? int32_t{amount} * 1000 : int32_t{amount}});
                break;
            }
            case 6:
                s.costs.push_back({call, in.byte() % 8});
                break;  // slow drawing
            case 7:
                s.costs.push_back({call, 0});
                break;
        }
    }
    // Drawing at full speed again, then Esc: the program must end.
    s.costs.push_back({call + 1, 0});
    fake::push_key_at_call(27, call + 1);
    fake::set_clock_budget(call + 100000);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fake::reset();
    fake::set_drawing(fake::Drawing::end_points);
    Script s;
    script = &s;
    fuzz::Bytes in(data, size);
    read_script(s, in);
    fake::set_clock(clock_reading);
    fake::on_read_char_wait(line_arrives);

    const int status = fake::run_program();
    FUZZ_CHECK(status != fake::kStopped);  // ended neither after Esc nor by refusal
    check(invariants::at_end(s.watch));
    script = nullptr;
    return 0;
}
