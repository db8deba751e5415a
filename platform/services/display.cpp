// The display services, written once for every backend: everything draws into
// the one indexed screen, and the backend's output only shows it.
#include <cstring>

#include "display.h"
#include "services/backend.h"
#include "services/services.h"

namespace services {

core::Screen g_screen{};

}  // namespace services

using services::g_screen;

int16_t set_video_mode(int16_t mode) {
    if (mode == kGraphicsMode) {
        if (!backend::video_open()) return 0;
        core::screen_reset(g_screen);
        backend::video_redraw_needed();
        return 1;
    }
    if (mode == kDefaultMode) {
        backend::video_close();
        return 1;
    }
    return 0;
}

void set_logical_origin(int16_t x, int16_t y) { core::screen_set_origin(g_screen, x, y); }

void set_color(int16_t index) { core::screen_set_color(g_screen, index); }

void move_to(int16_t x, int16_t y) { core::screen_move_to(g_screen, x, y); }

void line_to(int16_t x, int16_t y) { core::screen_line_to(g_screen, x, y); }

void clear_screen() { core::screen_clear(g_screen); }

void remap_palette(int16_t index, int32_t color) { core::screen_remap(g_screen, index, color); }

// Without a picture to draw it in (the refusal) the text goes wherever the
// backend shows such text, besides standard output.
void print_text(const char* text) {
    const size_t length = std::strlen(text);
    backend::write_standard_output(text, length);
    if (backend::video_active()) {
        core::screen_draw_text(g_screen, text, length);
    } else {
        backend::show_text_without_picture(text);
    }
}
