// What the running animation must do, checked from the platform calls alone:
// the scripted fake's clock function calls at_reading at every clock_ms call,
// which reads the calls recorded since the previous reading, and at_end reads
// those after the last one.
//
// The checks follow the program's behaviour as a user of the platform sees
// it, not the program's own records, which they never read:
// - start-up: the graphics mode, the title screen and its line, the logical
//   origin set; shut-down: screen cleared and the start-up mode back
//   only once the batch in which Esc was read is over;
// - pacing: each frame draws right after its first reading; the wait ends at
//   the first reading 5 ms or more after the frame's start, and until then each
//   reading is followed by a look at the keys, and a key is read only when one
//   is waiting;
// - the draw calls of a frame: 2, 4 or 8 segments as the symmetry flags say, in
//   the order of the drawing table, each as set_color, move_to, line_to;
// - the erase repeats, in color 0 and in the same direction, the segment drawn
//   exactly tail-length frames earlier (the start zeros in the first frames),
//   its mirror copies by the flags at the time of erasing;
// - the new segment: every track moved by its increment or was reflected at
//   its bound, the increment then turned round; increments change only at the
//   top of a lap of 100 frames, where the variation takes its random numbers
//   (rejected candidates drawn again), or through the reset to 7 after `i`
//   wrapped the maximum;
// - the batch color: the first of the numbers drawn at the top of the batch
//   whose low four bits are not 0, the same in all ten frames;
// - each key does exactly what its command does and nothing else: digits set
//   the tail length and clear, h and v toggle and clear, c remaps the batch
//   color to the three numbers it draws, f reads a character, Space shows the
//   title screen, i cycles the maximum, Esc ends after the batch;
// - on the fake's screen, right after a frame, the end points of the segment
//   drawn last show the batch color (on screen through the logical origin).
//
// Shared by the long runs and the animation fuzzer. Each check returns nullptr
// when all holds, else a description of the broken condition.
#pragma once

#include <cstdint>
#include <cstdio>

#include "fake_platform.h"

namespace invariants {

struct Segment {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const Segment&) const = default;
};

enum class Phase : uint8_t {
    start_up,     // no reading yet
    frame_start,  // the last reading began a frame
    waiting,      // the last reading was one of a frame's wait
    ended,        // shut down, or refused the graphics mode
};

// The program as the checks see it, from the calls it made so far.
struct Watch {
    Phase phase = Phase::start_up;
    int32_t frame_start = 0;  // clock value at the start of the current frame
    uint64_t frames = 0;      // frames begun
    int frames_in_batch = 0;
    int title_texts = 0;  // print_text calls of the first title screen

    // What the keys and the random numbers have made of the animation.
    int32_t tail_length = 50;
    int32_t maximum = 63;
    bool reset_pending = false;
    bool horizontal = false, vertical = false;
    bool quit = false;
    int32_t color = 0;
    int32_t increment[4] = {};
    int32_t value[4] = {};
    Segment drawn[100];  // the new segment of frame f at f % 100

    // Set when a frame's drawing was checked and an earlier frame was seen:
    // the distance between the two frame starts, signed 32-bit.
    bool new_frame = false;
    int32_t frame_apart = 0;

    char message[240] = {};
};

namespace detail {

using fake::Call;
using fake::Record;

inline constexpr int32_t kBound[4] = {319, 319, 239, 239};
inline constexpr int32_t kOriginX = 320, kOriginY = 240;

// The records since the previous reading, read front to back.
struct Calls {
    const Record* at;
    const Record* end;
    bool empty() const { return at == end; }
    const Record* take(Call c) {
        if (at == end || at->call != c) return nullptr;
        return at++;
    }
};

inline const char* fail(Watch& w, const char* what) {
    std::snprintf(w.message, sizeof w.message, "frame %llu: %s", static_cast<unsigned long long>(w.frames),
                  what);
    return w.message;
}

inline int32_t elapsed(int32_t from, int32_t to) {
    return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
}

// The title screen: cleared, its texts, one character of input, cleared again.
// The first one sets how many texts there are; every later one prints the same.
inline const char* title_screen(Watch& w, Calls& calls) {
    if (!calls.take(Call::clear_screen)) return fail(w, "the title screen begins with clear_screen");
    int texts = 0;
    while (calls.take(Call::print_text)) ++texts;
    if (w.title_texts == 0) w.title_texts = texts;
    if (texts == 0 || texts != w.title_texts)
        return fail(w, "the title screen prints its texts, the same each time");
    if (!calls.take(Call::read_char)) return fail(w, "the title screen reads one character after its texts");
    if (!calls.take(Call::clear_screen)) return fail(w, "the title screen ends with clear_screen");
    return nullptr;
}

// The top of a batch: at the top of a lap the variation of the increments, each
// candidate from one random number, then the batch color.
inline const char* batch_top(Watch& w, Calls& calls) {
    if (w.frames % 100 == 0) {
        if (w.reset_pending) {
            for (int32_t& inc : w.increment) inc = 7;
            w.reset_pending = false;
        }
        const int32_t m = w.maximum;
        for (int32_t& inc : w.increment) {
            for (;;) {
                const Record* r = calls.take(Call::random15);
                if (!r) return fail(w, "the variation at the top of a lap draws one number a candidate");
                const int32_t candidate = (r->result & (m / 4)) + inc - m / 8;
                if (candidate != 0 && candidate <= m && candidate >= -m) {
                    inc = candidate;
                    break;
                }
            }
        }
    }
    for (;;) {
        const Record* r = calls.take(Call::random15);
        if (!r) return fail(w, "the batch color is drawn until it is not 0");
        if ((r->result & 15) != 0) {
            w.color = r->result & 15;
            break;
        }
    }
    w.frames_in_batch = 0;
    return nullptr;
}

inline Segment mirrored(const Segment& s, int32_t sx, int32_t sy) {
    return Segment{sx * s.x1, sy * s.y1, sx * s.x2, sy * s.y2};
}

// How one drawn segment differs from the one expected.
enum class Drawn : uint8_t { as_expected, missing, color, place };

inline Drawn draws(Calls& calls, const Segment& s, int32_t color) {
    const Record* c = calls.take(Call::set_color);
    const Record* from = c ? calls.take(Call::move_to) : nullptr;
    const Record* to = from ? calls.take(Call::line_to) : nullptr;
    if (!to) return Drawn::missing;
    if (c->args[0] != color) return Drawn::color;
    if (from->args[0] != s.x1 || from->args[1] != s.y1 || to->args[0] != s.x2 || to->args[1] != s.y2) {
        return Drawn::place;
    }
    return Drawn::as_expected;
}

// A frame's drawing: the tracks stepped, then the erase and the new segment
// with their mirror copies, in the order of the drawing table.
inline const char* frame(Watch& w, Calls& calls) {
    const uint64_t f = w.frames - 1;
    for (int k = 0; k < 4; ++k) {
        int32_t v = w.value[k] + w.increment[k];
        if (v > kBound[k] || v < -kBound[k]) {
            v = 2 * (v < 0 ? -kBound[k] : kBound[k]) - v;
            w.increment[k] = -w.increment[k];
        }
        w.value[k] = v;
    }
    const Segment fresh{w.value[1], w.value[2], w.value[0], w.value[3]};
    const uint64_t tail = static_cast<uint64_t>(w.tail_length);
    const Segment old = f >= tail ? w.drawn[(f - tail) % 100] : Segment{};
    w.drawn[f % 100] = fresh;

    const int32_t signs[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    const bool copies[4] = {true, w.horizontal, w.vertical, w.horizontal && w.vertical};
    Segment last;
    for (int i = 0; i < 4; ++i) {
        if (!copies[i]) continue;
        const int32_t sx = signs[i][0], sy = signs[i][1];
        switch (draws(calls, mirrored(old, sx, sy), 0)) {
            case Drawn::as_expected:
                break;
            case Drawn::missing:
                return fail(w,
                            "each segment the flags ask for is drawn, an erase first, in the order of the "
                            "drawing table");
            case Drawn::color:
                return fail(w, "an erase is drawn in color 0");
            case Drawn::place:
                return fail(w, i == 0 ? "the erase repeats, in the same direction, the segment drawn "
                                        "tail-length frames earlier"
                                      : "a mirrored erase repeats the copy of the erased segment that the "
                                        "flags ask for now, in the order of the drawing table");
        }
        last = mirrored(fresh, sx, sy);
        switch (draws(calls, last, w.color)) {
            case Drawn::as_expected:
                break;
            case Drawn::missing:
                return fail(w, "each erase is followed by its new segment");
            case Drawn::color:
                return fail(w,
                            "new segments are drawn in the batch color: the first number drawn at the "
                            "batch's top whose low four bits are not 0");
            case Drawn::place:
                return fail(w, i == 0 ? "the new segment joins the values just stepped: each track moved by "
                                        "its increment or reflected at its bound, the increments varied only "
                                        "at a lap's top"
                                      : "a mirrored copy of the new segment follows its erase");
        }
    }
    if (calls.take(Call::set_color) || calls.take(Call::move_to) || calls.take(Call::line_to)) {
        return fail(w, "a frame draws 2, 4 or 8 segments as the symmetry flags say");
    }
    if (fake::pixel(last.x1 + kOriginX, last.y1 + kOriginY) != w.color ||
        fake::pixel(last.x2 + kOriginX, last.y2 + kOriginY) != w.color) {
        return fail(w, "the screen shows the batch color at the end points of the segment drawn last");
    }
    ++w.frames_in_batch;
    return nullptr;
}

// What the command of one key does, and nothing else.
inline const char* key(Watch& w, Calls& calls, int32_t code) {
    if (code >= '0' && code <= '9') {
        w.tail_length = code == '9' ? 99 : (code - 47) * 10;
        if (!calls.take(Call::clear_screen)) return fail(w, "a digit clears the screen");
        return nullptr;
    }
    switch (code) {
        case 27:
            w.quit = true;
            return nullptr;
        case ' ':
            return title_screen(w, calls);
        case 'c': {
            const Record* red = calls.take(Call::random15);
            const Record* green = red ? calls.take(Call::random15) : nullptr;
            const Record* blue = green ? calls.take(Call::random15) : nullptr;
            const Record* remap = blue ? calls.take(Call::remap_palette) : nullptr;
            if (!remap || remap->args[0] != w.color ||
                remap->args[1] !=
                    (red->result & 63) + (green->result & 63) * 256 + (blue->result & 63) * 65536) {
                return fail(w, "c remaps the batch color to red, green and blue drawn in this order");
            }
            return nullptr;
        }
        case 'f':
            if (!calls.take(Call::read_char)) return fail(w, "f reads a character");
            return nullptr;
        case 'h':
        case 'v':
            if (code == 'h') {
                w.horizontal = !w.horizontal;
            } else {
                w.vertical = !w.vertical;
            }
            if (!calls.take(Call::clear_screen)) return fail(w, "h and v clear the screen");
            return nullptr;
        case 'i':
            w.maximum = 2 * w.maximum + 1;
            if (w.maximum > 127) {
                w.maximum = 7;
                w.reset_pending = true;
            }
            return nullptr;
        default:
            return nullptr;
    }
}

// The calls between the previous reading and this one (the end of the run when
// `at_end`), given what the previous reading showed.
inline const char* since_last_reading(Watch& w, Calls& calls, bool at_end) {
    w.new_frame = false;
    switch (w.phase) {
        case Phase::start_up: {
            const Record* mode = calls.take(Call::set_video_mode);
            if (!mode || mode->args[0] != 18) return fail(w, "the program starts by asking for mode 18");
            if (mode->result == 0) {
                const Record* text = calls.take(Call::print_text);
                if (!text || text->text != "\n  this program runs on VGA 16 color only\n" ||
                    !calls.take(Call::exit_program)) {
                    return fail(w, "a refused mode prints the refusal and exits");
                }
                w.phase = Phase::ended;
                return nullptr;
            }
            if (const char* broken = title_screen(w, calls)) return broken;
            // Where the origin goes shows in each frame's end points on the screen.
            if (!calls.take(Call::set_logical_origin)) {
                return fail(w, "after the title screen the logical origin is set");
            }
            if (const char* broken = batch_top(w, calls)) return broken;
            break;
        }
        case Phase::frame_start: {
            const int32_t start = fake::now();
            if (w.frames > 1) {
                w.new_frame = true;
                w.frame_apart = elapsed(w.frame_start, start);
            }
            w.frame_start = start;
            if (const char* broken = frame(w, calls)) return broken;
            w.phase = Phase::waiting;
            return nullptr;
        }
        case Phase::waiting: {
            if (elapsed(w.frame_start, fake::now()) < 5) {
                const Record* pending = calls.take(Call::key_pending);
                if (!pending) return fail(w, "the wait looks for keys until 5 ms have passed");
                if (pending->result == 0) return nullptr;
                const Record* k = calls.take(Call::read_key);
                if (!k) return fail(w, "a waiting key is read");
                return key(w, calls, k->result);
            }
            // The frame is over: the next begins, or the batch ends.
            if (w.frames_in_batch == 10) {
                if (w.quit) {
                    if (!calls.take(Call::clear_screen))
                        return fail(w, "after Esc's batch the screen is cleared");
                    const Record* mode = calls.take(Call::set_video_mode);
                    if (!mode || mode->args[0] != -1)
                        return fail(w, "after Esc's batch the start-up mode comes back");
                    w.phase = Phase::ended;
                    return nullptr;
                }
                if (const char* broken = batch_top(w, calls)) return broken;
            }
            break;
        }
        case Phase::ended:
            return fail(w, "nothing follows the end");
    }
    // This reading begins a frame.
    if (at_end) {
        return fail(w, w.quit ? "the program ends once the batch in which Esc was read is over"
                              : "the program ends only after Esc");
    }
    ++w.frames;
    w.phase = Phase::frame_start;
    return nullptr;
}

inline const char* check(Watch& w, bool at_end) {
    const fake::Log log = fake::log();
    Calls calls{log.begin(), log.end()};
    // The record of the previous reading itself comes first.
    if (w.phase != Phase::start_up && !calls.take(Call::clock_ms)) return fail(w, "the log lost a reading");
    const char* broken = since_last_reading(w, calls, at_end);
    if (!broken && !calls.empty()) broken = fail(w, "a call that the program has no reason to make");
    if (!broken && at_end && w.phase != Phase::ended)
        broken = fail(w, "the program ended in the middle of a frame");
    fake::clear_log();
    return broken;
}

}  // namespace detail

// Call at every clock reading, before the reading's value is made. The time
// the frame's wait ends at is taken from the values the clock returned.
inline const char* at_reading(Watch& w) { return detail::check(w, false); }

// Call once the program has ended (returned, or exited through exit_program).
inline const char* at_end(Watch& w) { return detail::check(w, true); }

}  // namespace invariants
