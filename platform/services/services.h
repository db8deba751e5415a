// The state the shared services keep for every backend: the one screen
// everything draws into, the key queue a backend's events feed, the random
// sequence and the clock's last reading.
#pragma once

#include <cstdint>

#include "core/keyboard.h"
#include "core/screen.h"

namespace services {

// The picture. Everything draws here; a backend's output only shows it.
extern core::Screen g_screen;
// Keystrokes in the order they were typed.
extern core::KeyQueue g_keys;
// Where random15 is in its sequence (core::kRandomStart at the start).
extern uint32_t g_random_state;

// The last value clock_ms returned (0 before the first reading).
int32_t last_clock_reading();
// Ends the program with that status, standard output flushed first: the one
// way a backend ends the run itself (its window closed or gone, an interrupt
// key), as exit_program does for the animation.
[[noreturn]] void end_program(int status);

// True while read_char waits for a line typed on the output's keyboard (a
// prompt), so that a backend can offer a way to type one.
bool waiting_for_line();

}  // namespace services
