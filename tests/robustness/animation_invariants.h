// The invariants of the running animation, checked from the scripted fake's
// clock function: every clock_ms call of the program passes through it, so the
// checks run before each frame and at every reading of each frame wait.
//
// Shared by the long runs and the animation fuzzer. Each check returns nullptr
// when all holds, else the text of the broken condition.
#pragma once

#include <cstdint>

#include "animation.h"
#include "fake_platform.h"

namespace invariants {

#define KAVORT_INVARIANT(cond)     \
    do {                           \
        if (!(cond)) return #cond; \
    } while (0)

// What the checks remember from one reading to the next.
struct Watch {
    int16_t increment_size[kTrackCount] = {};
    int32_t frame_start = 0;  // start of the last frame seen
    bool frame_seen = false;
    uint64_t frames = 0;     // frames begun, as far as seen at the readings
    uint64_t keys_read = 0;  // read_key calls up to the previous reading
    // Set when the last check saw a new frame: the distance between the two
    // frame starts, signed 32-bit.
    bool new_frame = false;
    int32_t frame_apart = 0;
};

inline int16_t magnitude(int16_t v) { return static_cast<int16_t>(v < 0 ? -v : v); }

inline int32_t elapsed(int32_t from, int32_t to) {
    return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
}

// The three records, the frame pacing and the key reads; call at every
// clock reading, before the reading's value is made. Needs no call log.
inline const char* at_reading(Watch& w) {
    const LineTracks& t = tracks;
    KAVORT_INVARIANT(t.head_slot >= 1 && t.head_slot <= kRingSlots + 1);
    KAVORT_INVARIANT(t.tail_slot >= 0 && t.tail_slot <= kRingSlots);
    KAVORT_INVARIANT(w.frames == 0 || t.tail_slot >= 1);
    KAVORT_INVARIANT(t.tail_length >= 10 && t.tail_length <= 99);
    const int16_t m = t.maximum_increment;
    KAVORT_INVARIANT(m == 7 || m == 15 || m == 31 || m == 63 || m == 127);
    KAVORT_INVARIANT(t.reset_increments == 0 || t.reset_increments == 1);

    // The first reading comes after the first variation, so increments are
    // never 0 here. Larger maxima only widen their range; a fall to 7 comes
    // with the pending reset. Between variations, which happen only at the top
    // of a batch with the head slot at 1 or 101, a bounce only turns an
    // increment round.
    const bool may_vary = t.head_slot == 1 || t.head_slot == kRingSlots + 1;
    for (int k = 0; k < kTrackCount; ++k) {
        const int16_t size = magnitude(t.increment[k]);
        KAVORT_INVARIANT(size != 0 && size <= 127);
        KAVORT_INVARIANT(t.reset_increments || size <= m);
        KAVORT_INVARIANT(!w.frame_seen || size == w.increment_size[k] || may_vary);
        w.increment_size[k] = size;

        // Values are written only to slot 0 and the head slot: at a reading
        // the head slot or the one before it.
        const int16_t bound = k < 2 ? kBoundX : kBoundY;
        for (int slot : {0, t.head_slot - 1, static_cast<int>(t.head_slot)}) {
            if (slot < 0 || slot > kRingSlots) continue;
            KAVORT_INVARIANT(t.history[k][slot] >= -bound && t.history[k][slot] <= bound);
        }
    }

    KAVORT_INVARIANT(main_loop.current_color >= 1 && main_loop.current_color <= 15);
    KAVORT_INVARIANT(main_loop.quit_flag == 0 || main_loop.quit_flag == 1);
    KAVORT_INVARIANT(drawing.horizontal_symmetry == 0 || drawing.horizontal_symmetry == 1);
    KAVORT_INVARIANT(drawing.vertical_symmetry == 0 || drawing.vertical_symmetry == 1);

    // The time is tested before each key: at most one key per reading, and
    // only when that reading showed time left in the frame.
    const uint64_t keys = fake::count(fake::Call::read_key);
    KAVORT_INVARIANT(keys - w.keys_read <= 1);
    KAVORT_INVARIANT(keys == w.keys_read || elapsed(main_loop.frame_start, fake::now()) < 5);
    w.keys_read = keys;

    // A new frame began at the previous reading: at least a period after the last.
    w.new_frame = false;
    if (main_loop.frame_start != w.frame_start || (!w.frame_seen && fake::count(fake::Call::line_to) > 0)) {
        if (w.frame_seen) {
            w.frame_apart = elapsed(w.frame_start, main_loop.frame_start);
            KAVORT_INVARIANT(w.frame_apart >= 5);
            w.new_frame = true;
        }
        w.frame_start = main_loop.frame_start;
        w.frame_seen = true;
        ++w.frames;
    }
    return nullptr;
}

// The platform calls recorded since the previous reading: lines only inside
// the screen and in color 0 or the batch color, remaps of the batch color
// only, the graphics mode only at start-up and the start-up mode only after Esc.
// Clears the log.
inline const char* recorded_calls() {
    using fake::Call;
    const int16_t color = main_loop.current_color;
    const char* broken = nullptr;
    auto check = [&broken](bool ok, const char* what) {
        if (!ok && !broken) broken = what;
    };
    for (const fake::Record& r : fake::log()) {
        switch (r.call) {
            case Call::set_color:
                check(r.args[0] == 0 || r.args[0] == color, "line color 0 or the batch color");
                break;
            case Call::move_to:
            case Call::line_to:
                // Logical coordinates about the centre: physical 1..639 x 1..479.
                check(r.args[0] >= -kBoundX && r.args[0] <= kBoundX && r.args[1] >= -kBoundY &&
                          r.args[1] <= kBoundY,
                      "line end points inside the screen");
                break;
            case Call::set_logical_origin:
                check(r.args[0] == 320 && r.args[1] == 240, "origin at the centre");
                break;
            case Call::remap_palette:
                check(r.args[0] == color, "remap of the batch color");
                check((r.args[1] & ~0x3f3f3f) == 0, "palette components 0..63");
                break;
            case Call::read_key:
                check(r.result >= 0 && r.result <= 255, "key codes 0..255");
                break;
            case Call::set_video_mode:
                if (r.args[0] == kGraphicsMode) {
                    check(fake::count(Call::clock_ms) == 0, "graphics mode only at start-up");
                } else {
                    check(r.args[0] == kDefaultMode && main_loop.quit_flag, "start-up mode only after Esc");
                }
                break;
            default:
                break;
        }
    }
    fake::clear_log();
    return broken;
}

#undef KAVORT_INVARIANT

}  // namespace invariants
