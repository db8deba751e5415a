// The single-key commands read during the frame wait.
#include "animation.h"
#include "display.h"
#include "input.h"

namespace {

void recolor_current() {
    const int32_t red = random15() & 63;
    const int32_t green = random15() & 63;
    const int32_t blue = random15() & 63;
    remap_palette(main_loop.current_color, red + green * 256 + blue * 65536);
}

}  // namespace

void handle_key(int16_t code) {
    // A digit sets the tail length and then matches nothing below.
    if (code >= '0' && code <= '9') set_tail_length(static_cast<int16_t>((code - 47) * 10));

    switch (code) {
        case 27:
            main_loop.quit_flag = 1;
            break;  // Esc: ends after this batch
        case 32:
            show_title_screen();
            break;  // Space
        case 99:
            recolor_current();
            break;  // c
        case 102:
            read_char();
            break;  // f: pause for a line of input
        case 104:
            toggle_horizontal_symmetry();
            break;  // h
        case 105:
            cycle_maximum_increment();
            break;  // i
        case 118:
            toggle_vertical_symmetry();
            break;  // v
        default:
            break;
    }
}
