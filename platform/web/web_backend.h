// Internal to the web backend: the one screen, the key queue the page's key
// events feed, the time base, and the page that shows the picture.
#pragma once

#include <cstdint>

#include "core/keyboard.h"
#include "core/screen.h"

namespace web_backend {

inline constexpr int64_t kNever = INT64_MAX;

// The picture. Everything draws here; the page's canvas only shows it.
extern core::Screen g_screen;
// Keystrokes from the page, in the order they were typed.
extern core::KeyQueue g_keys;

// Nanoseconds since program start, from the page's monotonic clock.
int64_t elapsed_ns();
// The last value clock_ms returned.
int32_t last_clock_reading();

// The picture on the page (web_page.cpp).
bool video_open();  // false with the reason on standard error, nothing changed
void video_close();
bool video_active();
// Shows text on the page itself, for when there is no picture to draw it in.
void page_text(const char* text);
// Tells the page the program has ended; the page shows that it has.
void page_end(int status);
// Never returns: the page no longer wakes the program.
[[noreturn]] void stop();

// Handles every waiting page event (keys, layout changes, display refreshes)
// and shows the picture when it changed and a present is due.
void pump_events();
// Gives control back to the browser until a page event arrives or
// elapsed_ns() reaches deadline_ns, then pumps the events.
void wait_events_until(int64_t deadline_ns);

}  // namespace web_backend
