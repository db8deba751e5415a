// The four bouncing coordinates, their 100-frame ring and the speed changes.
#include "animation.h"
#include "display.h"
#include "input.h"

LineTracks tracks;

void wrap_head_slot() {
    if (tracks.head_slot > kRingSlots) tracks.head_slot = 1;
}

void step_track(int16_t k, int16_t bound) {
    int16_t value = static_cast<int16_t>(tracks.history[k][kCurrentSlot] + tracks.increment[k]);
    if (value > bound || value < -bound) {
        // Mirror the overshoot back inside and turn round.
        const int16_t edge = value < 0 ? static_cast<int16_t>(-bound) : bound;
        // With bound 319, 310 + 20 = 330 becomes 638 - 330 = 308 and the increment -20. One
        // reflection is enough, as increments stay within 127, less than either bound.
        value = static_cast<int16_t>(2 * edge - value);
        tracks.increment[k] = static_cast<int16_t>(-tracks.increment[k]);
    }
    tracks.history[k][tracks.head_slot] = value;
    tracks.history[k][kCurrentSlot] = value;
}

void compute_tail_slot() {
    // Head 20 and length 50 give -30, which wraps to slot 70. Lengths of 10 to 99 keep the result
    // in 1..100 and never equal to the head.
    tracks.tail_slot = static_cast<int16_t>(tracks.head_slot - tracks.tail_length);
    if (tracks.tail_slot < 1) tracks.tail_slot = static_cast<int16_t>(tracks.tail_slot + kRingSlots);
}

void advance_head_slot() { tracks.head_slot = static_cast<int16_t>(tracks.head_slot + 1); }

void vary_all_increments() {
    if (tracks.reset_increments_pending) {
        // Must precede the variation: with a maximum of 7, an increment of 100 could never be
        // drawn back into range and vary_increment would loop forever.
        for (int16_t& inc : tracks.increment) inc = 7;
        tracks.reset_increments_pending = 0;
    }
    for (int16_t k = 0; k < kTrackCount; ++k) tracks.increment[k] = vary_increment(tracks.increment[k]);
}

int16_t vary_increment(int16_t value) {
    const int16_t m = tracks.maximum_increment;
    int16_t r;
    // A candidate outside -m..m, or 0, is drawn again, never clamped.
    do {
        // m / 4 is an all-ones mask for each maximum: 63 gives 15 and an offset of 7, so the
        // change is -7 to 8.
        r = static_cast<int16_t>((random15() & (m / 4)) + value - m / 8);
    } while (r == 0 || r > m || r < -m);
    return r;
}

void set_tail_length(int16_t n) {
    n = tail_length_within_ring(n);
    clear_screen();
    tracks.tail_length = n;
}

void cycle_maximum_increment() {
    // Past the highest limit the increments are reset too, at the next variation.
    if (2 * tracks.maximum_increment + 1 > kHighestMaximumIncrement) tracks.reset_increments_pending = 1;
    tracks.maximum_increment = next_maximum_increment(tracks.maximum_increment);
}
