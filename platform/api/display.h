// Display and text services: a 640 x 480 picture of 16 color indexes with a
// programmable palette, lines in logical coordinates, and text on the same screen.
//
// When pixels reach the window: these calls change only the picture. The
// window shows it inside the input calls of input.h (key_pending, read_key,
// read_char), which the program makes while it waits; a program that drew and
// never asked for input would show nothing. Text reaches standard output at once.
#pragma once

#include <cstdint>

// The modes of set_video_mode: the 640 x 480 16-color mode, and the mode the
// program started in.
inline constexpr int16_t kGraphicsMode = 18;
inline constexpr int16_t kDefaultMode = -1;

// kGraphicsMode selects the 640 x 480 16-color mode, kDefaultMode gives back the
// mode the program started in. Non-zero on success; 0 when the display cannot do
// it (nothing changed).
int16_t set_video_mode(int16_t mode);

// Later coordinates are logical: physical = logical + (x, y).
void set_logical_origin(int16_t x, int16_t y);

// Color index 0..15 of later lines.
void set_color(int16_t index);

// Sets the current position without drawing.
void move_to(int16_t x, int16_t y);

// Solid line from the current position to (x, y), both end points included,
// clipped to the screen; the current position becomes (x, y). C linkage: the
// frame benchmark wraps it at link time (--wrap=line_to) by this plain name.
extern "C" void line_to(int16_t x, int16_t y);

// Every pixel becomes index 0 and the text position returns to the top left.
void clear_screen();

// Index 1..15 shows red + green * 256 + blue * 65536 (components 0..63) from now on.
void remap_palette(int16_t index, int32_t color);

// Writes the bytes to standard output at once and draws them at the text position.
void print_text(const char* text);
