// Keyboard, clock, random numbers and process exit.
//
// The three input calls are where the window lives: each of them handles the
// window's events and shows what display.h drew since the last present (at
// most once per display refresh), also while it waits.
#pragma once

#include <cstdint>

// Codes of keys without a letter of their own.
inline constexpr int16_t kKeyEscape = 27;
inline constexpr int16_t kKeySpace = ' ';

// True when a keystroke waits; consumes nothing. With none waiting it may sleep
// until the clock's next step (at most one step, about 55 ms) or the next
// keystroke, whichever comes first: to a caller that polls it together with
// clock_ms, that is the same as returning at once, without spinning.
bool key_pending();

// The next key code 0..255 without echo; waits if none is pending. A key without
// a character code yields 0 and then its scan code.
int16_t read_key();

// One character of line-buffered standard input, -1 at end of input.
int16_t read_char();

// Milliseconds since program start, in the steps of the PC's time of day.
int32_t clock_ms();

// The next value 0..32767 of the fixed pseudo-random sequence.
int16_t random15();

// Flushes standard output and ends the process with that status.
[[noreturn]] void exit_program(int16_t status);
