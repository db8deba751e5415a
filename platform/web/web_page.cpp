// The page: the canvas the picture is shown on, the page's events, and the
// waits that give control back to the browser; the services' hooks for them.
// The page's own script (page.js) answers the calls made here through
// Module.page.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>

#include "core/clock.h"
#include "core/output.h"
#include "core/placement.h"
#include "services/backend.h"
#include "services/services.h"
#include "web/web_backend.h"

namespace {

// Event kinds and the fields page.js fills in (web_next_event).
enum EventKind : int { kNoEvent = 0, kKeyEvent = 1, kLayoutEvent = 2 };
// kFill: the picture is to fill its area at 4:3 (fullscreen, a touch screen)
// rather than be shown at a whole multiple. kSymbol: what the layout calls
// the key (core::kSymbol*), from KeyboardEvent.key.
enum EventField : int { kUsage, kModifiers, kWidth, kHeight, kFill, kSymbol, kFieldCount };
constexpr int kTextBytes = 16;

}  // namespace

// clang-format off
EM_JS(int, web_open, (char* reason, int size), {
    var why = Module['page'].open();
    if (!why) return 1;
    stringToUTF8(why, reason, size);
    return 0;
});
EM_JS(void, web_close, (), { Module['page'].close(); });
EM_JS(void, web_page_text, (const char* text), { Module['page'].text(UTF8ToString(text)); });
EM_JS(void, web_end, (int status), { Module['page'].end(status); });
// How many key codes the last key event gave the program (0: none it takes).
EM_JS(void, web_key_taken, (int codes), { Module['page'].keyTaken(codes); });
EM_JS(int, web_next_event, (int32_t* fields, char* text, int size), {
    var e = Module['page'].nextEvent();
    if (!e) return 0;
    var f = fields >> 2;
    HEAP32[f + 0] = e.usage | 0;
    HEAP32[f + 1] = e.modifiers | 0;
    HEAP32[f + 2] = e.width | 0;
    HEAP32[f + 3] = e.height | 0;
    HEAP32[f + 4] = e.fill ? 1 : 0;
    HEAP32[f + 5] = e.symbol === undefined ? -1 : e.symbol | 0;
    stringToUTF8(e.text || "", text, size);
    return e.kind;
});
EM_JS(void, web_place, (int x, int y, int width, int height, int canvas_width, int canvas_height), {
    Module['page'].place(x, y, width, height, canvas_width, canvas_height);
});
EM_JS(int, web_present_due, (), { return Module['page'].presentDue() ? 1 : 0; });
EM_JS(void, web_present,
      (const uint32_t* rgba, int canvas_width, int canvas_height, int x, int y, int width, int height), {
    Module['page'].present(HEAPU8, rgba, canvas_width, canvas_height, x, y, width, height);
});
// prompt: the program waits for typed input and nothing else (a read_char).
EM_JS(void, web_wait, (double ms, int prompt), {
    Asyncify.handleSleep(function(wakeUp) { Module['page'].wait(ms, wakeUp, prompt != 0); });
});
EM_JS(void, web_stop, (), { Asyncify.handleSleep(function(wakeUp) {}); });
// clang-format on

namespace {

using services::g_keys;
using services::g_screen;

bool g_active = false;
core::KeyDecoder g_decoder{};

// The canvas's pixels in its byte order (red first, opaque), which the canvas
// reads straight from the module's memory: the picture at 1x when the canvas
// enlarges it by a whole multiple, else scaled here to the canvas's device
// pixels as the desktop program scales (whole pixels with a blend at the
// seams above 1x, filtered below). Up to this many pixels; a larger picture
// is shown at 1x and enlarged by the canvas.
constexpr int kMaxScaledPixels = 2048 * 1536;
uint32_t g_rgba[kMaxScaledPixels];
int g_canvas_width = core::kScreenWidth;
int g_canvas_height = core::kScreenHeight;
core::Presenter g_presenter{};
core::Rect g_rects[core::kMaxRects];

void present() {
    const core::OutputPixels out{reinterpret_cast<uint8_t*>(g_rgba),
                                 g_canvas_width * static_cast<int>(sizeof(uint32_t)), g_canvas_width,
                                 g_canvas_height, core::kRgba8888};
    const int count = core::present_screen(g_screen, g_presenter, out, g_rects);
    if (count == 0) return;
    // One box around the rectangles: the canvas takes one region a present.
    int left = g_rects[0].x, top = g_rects[0].y;
    int right = left + g_rects[0].width, bottom = top + g_rects[0].height;
    for (int i = 1; i < count; ++i) {
        left = std::min(left, g_rects[i].x);
        top = std::min(top, g_rects[i].y);
        right = std::max(right, g_rects[i].x + g_rects[i].width);
        bottom = std::max(bottom, g_rects[i].y + g_rects[i].height);
    }
    web_present(g_rgba, g_canvas_width, g_canvas_height, left, top, right - left, bottom - top);
}

// In a window the picture is placed as on the desktop; a fullscreen page or a
// touch screen is filled at 4:3, with bars where it is wider or taller.
void place(int width, int height, bool fill) {
    const core::Placement p =
        fill ? core::place_picture(width, height) : core::place_whole_multiple(width, height);
    const bool scaled = p.scale == 0 && p.width > 0 && p.height > 0 && p.width * p.height <= kMaxScaledPixels;
    const int canvas_width = scaled ? p.width : core::kScreenWidth;
    const int canvas_height = scaled ? p.height : core::kScreenHeight;
    // A canvas given another size is blank: the next present writes all of it.
    if (canvas_width != g_canvas_width || canvas_height != g_canvas_height)
        core::presenter_reset(g_presenter);
    g_canvas_width = canvas_width;
    g_canvas_height = canvas_height;
    web_place(p.x, p.y, p.width, p.height, g_canvas_width, g_canvas_height);
}

}  // namespace

namespace backend {

bool video_open() {
    char reason[256] = "";
    if (web_open(reason, sizeof reason) == 0) {
        std::fprintf(stderr, "kavort: cannot show the picture: %s\n", reason);
        std::fflush(stderr);
        return false;
    }
    g_active = true;
    core::presenter_reset(g_presenter);
    return true;
}

void video_close() {
    if (!g_active) return;
    g_active = false;
    web_close();
}

bool video_active() { return g_active; }

void video_redraw_needed() { core::presenter_reset(g_presenter); }

// The text goes onto the page as it is, which is how the refusal is shown.
void show_text_without_picture(const char* text) { web_page_text(text); }

void pump_events() {
    if (!g_active) return;
    int32_t fields[kFieldCount];
    char text[kTextBytes];
    while (const int kind = web_next_event(fields, text, kTextBytes)) {
        if (kind == kKeyEvent) {
            const auto modifiers = static_cast<unsigned>(fields[kModifiers]);
            // Ctrl+C and Ctrl+Break end the program whatever it waits for, as on the desktop.
            if (core::is_interrupt_key(fields[kUsage], modifiers, fields[kSymbol])) services::end_program(0);
            const int before = g_keys.count;
            core::decode_key_press(g_decoder, g_keys, fields[kUsage], modifiers, fields[kSymbol]);
            core::decode_text_input(g_decoder, g_keys, text);
            // The page echoes a prompt's keys for screen readers: only those taken.
            web_key_taken(g_keys.count - before);
        } else if (kind == kLayoutEvent) {
            place(fields[kWidth], fields[kHeight], fields[kFill] != 0);
        }
    }
    if (core::present_due(g_screen, g_presenter) && web_present_due() != 0) present();
}

void wait_until(int64_t deadline_ns) {
    const int64_t wait = deadline_ns - elapsed_ns();
    // The page's timers count whole milliseconds; rounding up never wakes
    // the caller before its deadline.
    if (wait > 0)
        web_wait(static_cast<double>(core::ms_rounded_up(wait)), services::waiting_for_line() ? 1 : 0);
    pump_events();
}

}  // namespace backend

namespace web_backend {

void page_end(int status) { web_end(status); }

void stop() {
    for (;;) web_stop();
}

}  // namespace web_backend
