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
    if (code >= '0' && code <= '9') set_tail_length(digit_tail_length(static_cast<int16_t>(code - '0')));

    switch (code) {
        case kKeyEscape:
            main_loop.quit_flag = 1;  // ends after this batch
            break;
        case kKeySpace:
            show_title_screen();
            break;
        case 'c':
            recolor_current();
            break;
        case 'f':
            read_char();  // pause for a line of input
            break;
        case 'h':
            toggle_horizontal_symmetry();
            break;
        case 'i':
            cycle_maximum_increment();
            break;
        case 'v':
            toggle_vertical_symmetry();
            break;
        default:
            break;
    }
}
