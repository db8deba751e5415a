// read_char: a browser has no standard input, so the page's keyboard is
// always the console: typed into the picture, echoed, ended by Enter.
#include "core/line_input.h"
#include "input.h"
#include "web/web_backend.h"

namespace {

core::LineBuffer g_line{};

}  // namespace

int16_t read_char() {
    while (!core::line_has_char(g_line)) {
        // Once the picture is gone there is no keyboard: the console input has ended.
        if (!web_backend::video_active()) return -1;
        if (!core::line_feed_keys(g_line, web_backend::g_keys, web_backend::g_screen)) {
            web_backend::wait_events_until(web_backend::kNever);
        }
    }
    return core::line_take_char(g_line);
}
