// The display services on top of the one indexed screen; the page shows it.
#include <cstdio>
#include <cstring>

#include "display.h"
#include "web/web_backend.h"

namespace web_backend {

core::Screen g_screen{};

}  // namespace web_backend

using web_backend::g_screen;

int16_t set_video_mode(int16_t mode) {
    if (mode == kGraphicsMode) {
        if (!web_backend::video_open()) return 0;
        core::screen_reset(g_screen);
        return 1;
    }
    if (mode == kDefaultMode) {
        web_backend::video_close();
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

// Standard output is the browser console. Without the picture the text goes
// onto the page as it is, which is how the refusal is shown.
void print_text(const char* text) {
    const size_t length = std::strlen(text);
    std::fwrite(text, 1, length, stdout);
    std::fflush(stdout);
    if (web_backend::video_active()) {
        core::screen_draw_text(g_screen, text, length);
    } else {
        web_backend::page_text(text);
    }
}
