// Erasing the tail line and drawing the new one, with their mirror copies.
#include "animation.h"
#include "display.h"

DrawingState drawing;

void draw_segment(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color) {
    set_color(color);
    move_to(x1, y1);
    line_to(x2, y2);
}

namespace {

// The segment of slot s from its first end point to its second, with x and/or
// y negated (sx, sy are 1 or -1), so a mirrored copy keeps its direction.
void draw_slot(int16_t s, int16_t color, int16_t sx, int16_t sy) {
    const auto& h = tracks.history;
    draw_segment(static_cast<int16_t>(sx * h[kTrackX1][s]), static_cast<int16_t>(sy * h[kTrackY1][s]),
                 static_cast<int16_t>(sx * h[kTrackX2][s]), static_cast<int16_t>(sy * h[kTrackY2][s]), color);
}

// The old segment of slot t erased, then the current one drawn in color c.
void draw_pair(int16_t t, int16_t c, int16_t sx, int16_t sy) {
    draw_slot(t, 0, sx, sy);
    draw_slot(kCurrentSlot, c, sx, sy);
}

}  // namespace

void draw_frame(int16_t tail_slot, int16_t current_color) {
    draw_pair(tail_slot, current_color, 1, 1);
    if (drawing.horizontal_symmetry) draw_pair(tail_slot, current_color, -1, 1);
    if (drawing.vertical_symmetry) draw_pair(tail_slot, current_color, 1, -1);
    if (drawing.horizontal_symmetry && drawing.vertical_symmetry) draw_pair(tail_slot, current_color, -1, -1);
}

void toggle_horizontal_symmetry() {
    drawing.horizontal_symmetry = drawing.horizontal_symmetry ? 0 : 1;
    clear_screen();
}

void toggle_vertical_symmetry() {
    drawing.vertical_symmetry = drawing.vertical_symmetry ? 0 : 1;
    clear_screen();
}
