// The animation's state and operations: the main loop, the line tracks, frame
// drawing, the title screen and the key commands. All state lives in three
// module-level records that exist for the whole run.
#pragma once

#include <cstdint>

// ---- main loop ----------------------------------------------------------

struct MainLoopState {
    int16_t quit_flag = 0;
    int16_t current_color = 1;
    float frame_period = 0.005f;  // seconds
    int32_t frame_start = 0;      // clock_ms at the start of the current frame
    int16_t key = 0;              // the last key code read
};
extern MainLoopState main_loop;

inline constexpr int16_t kFramesPerBatch = 10;
inline constexpr char kRefusalText[] = "\n  this program runs on VGA 16 color only\n";

// The program: start-up, the batches of frames and shut-down. Returns the exit status.
int run_program();
void choose_batch_color();
// One frame: clock, step, draw, wait with keys, advance.
void run_frame();
void frame_wait();

// ---- line tracks --------------------------------------------------------

inline constexpr int16_t kRingSlots = 100;
inline constexpr int16_t kTrackCount = 4;
inline constexpr int16_t kBoundX = 319;
inline constexpr int16_t kBoundY = 239;

struct LineTracks {
    int16_t increment[kTrackCount] = {0, 0, 0, 0};
    int16_t history[kTrackCount][kRingSlots + 1] = {};
    int16_t head_slot = 1;
    int16_t tail_slot = 0;
    int16_t tail_length = 50;
    int16_t maximum_increment = 63;
    int16_t reset_increments = 0;
};
extern LineTracks tracks;

void wrap_head_slot();
void step_track(int16_t k, int16_t bound);
void compute_tail_slot();
void advance_head_slot();
void vary_all_increments();
int16_t vary_increment(int16_t value);
void set_tail_length(int16_t n);
void cycle_maximum_increment();

// ---- frame drawing ------------------------------------------------------

struct DrawingState {
    int16_t horizontal_symmetry = 0;
    int16_t vertical_symmetry = 0;
};
extern DrawingState drawing;

void draw_segment(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color);
void draw_frame(int16_t tail_slot, int16_t current_color);
void toggle_horizontal_symmetry();
void toggle_vertical_symmetry();

// ---- title screen and keys ----------------------------------------------

void show_title_screen();
void handle_key(int16_t code);
