// The display services on top of the one indexed screen; the window shows it.
#include <csignal>
#include <cstdio>
#include <cstring>

#include "display.h"
#include "sdl/sdl_backend.h"

namespace sdl_backend {

core::Screen g_screen{};

}  // namespace sdl_backend

using sdl_backend::g_screen;

int16_t set_video_mode(int16_t mode) {
    if (mode == kGraphicsMode) {
        if (!sdl_backend::video_open()) return 0;
        core::screen_reset(g_screen);
        sdl_backend::video_redraw_needed();
        return 1;
    }
    if (mode == kDefaultMode) {
        sdl_backend::video_close();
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

void print_text(const char* text) {
    // A reader that closed standard output (kavort | head -c 1) must not end
    // the program: the write then only fails, and the text still shows.
    static const bool sigpipe_ignored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)sigpipe_ignored;
    const size_t length = std::strlen(text);
    std::fwrite(text, 1, length, stdout);
    std::fflush(stdout);
    if (sdl_backend::video_active()) core::screen_draw_text(g_screen, text, length);
}
