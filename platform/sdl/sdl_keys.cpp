// The keyboard: keystrokes from the window's key queue. Every wait here keeps
// the window alive: events handled, picture presented, close honoured.
#include "core/keyboard.h"
#include "input.h"
#include "sdl/sdl_backend.h"
#include "sdl/sdl_pacing.h"

using sdl_backend::g_keys;

bool key_pending() {
    if (!core::key_queue_empty(g_keys)) return true;
    sdl_backend::pump_events();
    if (!core::key_queue_empty(g_keys)) return true;
    sdl_backend::wait_events_until(sdl_backend::key_pending_wake(sdl_backend::elapsed_ns()));
    return !core::key_queue_empty(g_keys);
}

int16_t read_key() {
    while (core::key_queue_empty(g_keys)) sdl_backend::wait_events_until(sdl_backend::kNever);
    return core::key_queue_pop(g_keys);
}
