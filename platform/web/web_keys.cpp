// The keyboard: keystrokes from the page's key queue. Every wait here gives
// control back to the browser, and the picture is shown only here.
#include "core/clock.h"
#include "core/keyboard.h"
#include "input.h"
#include "web/web_backend.h"

using web_backend::g_keys;

bool key_pending() {
    if (!core::key_queue_empty(g_keys)) return true;
    web_backend::pump_events();
    if (!core::key_queue_empty(g_keys)) return true;
    // Callers poll this in a loop together with clock_ms: giving the browser
    // control until the clock's next step or the next keystroke looks the
    // same to them as spinning.
    const int64_t now = web_backend::elapsed_ns();
    web_backend::wait_events_until(now + core::ns_until_next_clock_step(now));
    return !core::key_queue_empty(g_keys);
}

int16_t read_key() {
    while (core::key_queue_empty(g_keys)) web_backend::wait_events_until(web_backend::kNever);
    return core::key_queue_pop(g_keys);
}
