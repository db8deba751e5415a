// What a backend implements for the services of display.h and input.h, which
// platform/services/ writes once over the core. A backend writes only these
// hooks: its output (a window, a canvas, a window it is given), its event
// wait, its time base, its standard streams and process exit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace backend {

// A deadline that never comes.
inline constexpr int64_t kNever = INT64_MAX;

// Nanoseconds of monotonic time since program start.
int64_t elapsed_ns();

// The output that shows services::g_screen. video_open is false, with the
// reason on standard error and nothing changed, when there is none to be had.
bool video_open();
void video_close();
bool video_active();
// The whole output is to be shown again at the next present.
void video_redraw_needed();

// Handles every waiting event (keys into services::g_keys) and then shows the
// picture if it changed and a present is due.
void pump_events();
// Blocks until an event arrives or elapsed_ns() reaches deadline_ns, whichever
// is first (waking earlier when a present falls due), then pumps the events.
// The deadline is never more than a second ahead: a caller with nothing to
// wait for calls again.
void wait_until(int64_t deadline_ns);

// Text written to standard output (print_text writes every text here first).
void write_standard_output(const char* text, size_t length);
// Text for when no picture is open to draw it in (the refusal).
void show_text_without_picture(const char* text);

// Whether read_char reads standard input as a byte stream (a file, a pipe, a
// socket) rather than the output's keyboard as the console.
bool standard_input_is_stream();
// Waits a little for standard input, looking after the output meanwhile.
// Returns the bytes read (at most `size`), 0 at its end, a negative number on
// an error that ends it, or kNoInputYet when the wait ran out first.
inline constexpr int64_t kNoInputYet = INT64_MIN;
int64_t read_standard_input(uint8_t* bytes, int64_t size);

// Ends the process (or the page's run) with that status; standard output is
// already flushed.
[[noreturn]] void exit_process(int status);

}  // namespace backend
