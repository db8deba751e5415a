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

// Old and new segment of slot t, with x and/or y negated (sx, sy are 1 or -1).
// A mirrored copy keeps the direction of its segment.
void draw_pair(int16_t t, int16_t c, int16_t sx, int16_t sy) {
    const auto& h = tracks.history;
    draw_segment(static_cast<int16_t>(sx * h[1][t]), static_cast<int16_t>(sy * h[2][t]),
                 static_cast<int16_t>(sx * h[0][t]), static_cast<int16_t>(sy * h[3][t]), 0);
    draw_segment(static_cast<int16_t>(sx * h[1][0]), static_cast<int16_t>(sy * h[2][0]),
                 static_cast<int16_t>(sx * h[0][0]), static_cast<int16_t>(sy * h[3][0]), c);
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
