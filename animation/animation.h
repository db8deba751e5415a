// The animation's state and operations: the main loop, the line tracks, frame
// drawing, the title screen and the key commands. All state lives in three
// module-level records that exist for the whole run.
#pragma once

#include <cstdint>

// ---- main loop ----------------------------------------------------------

struct MainLoopState {
    int16_t quit_flag = 0;        // set by Esc; the loop ends after the current batch
    int16_t current_color = 1;    // color of this batch's new lines, 1..15
    float frame_period = 0.005f;  // seconds
    int32_t frame_start = 0;      // clock_ms at the start of the current frame
    int16_t key = 0;  // the last key code read: state kept, though nothing reads it after handle_key
};
extern MainLoopState main_loop;

inline constexpr int16_t kFramesPerBatch = 10;
inline constexpr char kRefusalText[] = "\n  this program runs on VGA 16 color only\n";

// The program: start-up, the batches of frames and shut-down. Returns the exit status.
int run_program();
// Draws current_color from the random numbers, again while it comes out 0 (the background).
void choose_batch_color();
// One frame: clock, step, draw, wait with keys, advance.
void run_frame();
// Waits until frame_period has passed since frame_start, handing each key read meanwhile to handle_key.
void frame_wait();

// ---- line tracks --------------------------------------------------------

inline constexpr int16_t kRingSlots = 100;
inline constexpr int16_t kTrackCount = 4;
inline constexpr int16_t kBoundX = 319;
inline constexpr int16_t kBoundY = 239;

// The four tracks, indexes of increment and history. The line of a slot runs
// from (x1, y1) to (x2, y2). The order of the indexes is the order in which
// vary_all_increments draws each track's random numbers, so the second end's
// x comes first: another order would give every run other speeds.
inline constexpr int16_t kTrackX2 = 0;  // x of the second end point
inline constexpr int16_t kTrackX1 = 1;  // x of the first end point
inline constexpr int16_t kTrackY1 = 2;  // y of the first end point
inline constexpr int16_t kTrackY2 = 3;  // y of the second end point
// history[k][kCurrentSlot] is the current value of track k; slots 1..kRingSlots are the ring.
inline constexpr int16_t kCurrentSlot = 0;
// The head slot after the frame that wrote the ring's last slot, until the
// next frame wraps it to 1. A batch that starts there (every 100 frames), or
// at slot 1 (the first batch), changes the speeds.
inline constexpr int16_t kHeadPastRing = kRingSlots + 1;

// What a fresh run starts with: a ribbon of 50 lines, speeds up to 63.
inline constexpr int16_t kStartTailLength = 50;
inline constexpr int16_t kStartMaximumIncrement = 63;
// The speed limits the i key steps through: each twice the last plus one, and
// after the highest back to the lowest.
inline constexpr int16_t kLowestMaximumIncrement = 7;
inline constexpr int16_t kHighestMaximumIncrement = 127;

// The limit the i key gives after `limit`.
constexpr int16_t next_maximum_increment(int16_t limit) {
    return 2 * limit + 1 > kHighestMaximumIncrement ? kLowestMaximumIncrement
                                                    : static_cast<int16_t>(2 * limit + 1);
}
// The tail length the digit key 0..9 hands set_tail_length: (digit + 1) * 10.
constexpr int16_t digit_tail_length(int16_t digit) { return static_cast<int16_t>((digit + 1) * 10); }
// The tail length set_tail_length makes of n: below the ring's size, so 100 becomes 99.
constexpr int16_t tail_length_within_ring(int16_t n) {
    return n >= kRingSlots ? static_cast<int16_t>(kRingSlots - 1) : n;
}

struct LineTracks {
    int16_t increment[kTrackCount] = {0, 0, 0, 0};      // per-frame step of each track
    int16_t history[kTrackCount][kRingSlots + 1] = {};  // the current value, then the ring
    int16_t head_slot = 1;                   // ring slot written this frame; kHeadPastRing before the wrap
    int16_t tail_slot = 0;                   // ring slot whose line this frame erases
    int16_t tail_length = kStartTailLength;  // frames a line stays on screen, 10..99
    int16_t maximum_increment = kStartMaximumIncrement;  // 7, 15, 31, 63 or 127
    int16_t reset_increments_pending = 0;                // the next variation first sets every increment to 7
};
extern LineTracks tracks;

// Puts the head slot back to 1 once it has passed the last ring slot.
void wrap_head_slot();
// Moves track k by its increment, mirrored back and turned round past +-bound;
// writes the value to the current slot and the head slot.
void step_track(int16_t k, int16_t bound);
// The slot written tail_length frames before the head slot, round the ring.
void compute_tail_slot();
// Moves the head slot on by one (wrap_head_slot brings it back into the ring).
void advance_head_slot();
// The change of speeds every 100 frames: the pending reset to 7, then each track's vary_increment in order.
void vary_all_increments();
// One random change of an increment, drawn again until it is non-zero and within +-maximum_increment.
int16_t vary_increment(int16_t value);
// The digit keys: clears the screen and sets the tail length, at most 99.
void set_tail_length(int16_t n);
// The i key: 7, 15, 31, 63, 127, then back to 7 with the increments' reset pending.
void cycle_maximum_increment();

// ---- frame drawing ------------------------------------------------------

struct DrawingState {
    int16_t horizontal_symmetry = 0;
    int16_t vertical_symmetry = 0;
};
extern DrawingState drawing;

// Every line of the program, always drawn from (x1, y1) to (x2, y2) so that an erase repeats it.
void draw_segment(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color);
// Erases the line of tail_slot and draws the current one, then their mirror copies the flags ask for.
// C linkage: the page and the pacing benchmark wrap it at link time (--wrap=draw_frame)
// by this plain name.
extern "C" void draw_frame(int16_t tail_slot, int16_t current_color);
// The h and v keys: flip the flag and clear the screen.
void toggle_horizontal_symmetry();
void toggle_vertical_symmetry();

// ---- title screen and keys ----------------------------------------------

// Clears the screen, prints the title texts, waits for one character of a line, clears again.
void show_title_screen();
// One key read during the frame wait: the digits, Esc, Space, c, f, h, i and v.
void handle_key(int16_t code);
