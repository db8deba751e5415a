// Line-buffered standard input. Two sources feed the same buffer: the window
// keyboard as a console (typed, echoed, edited, ended by Enter) and a real
// redirected standard input (bytes as they come).
#pragma once

#include <cstdint>

#include "screen.h"

namespace core {

inline constexpr int kLineMaxChars = 127;

struct LineBuffer {
    uint8_t chars[kLineMaxChars + 1];  // the line and its '\n'
    int16_t length;
    int16_t next;            // index of the next character to hand out
    bool editing;            // a console line is being typed
    bool skip_scan_code;     // the last code was the 0 of an extended key
};

// True when read_char can answer without waiting.
bool line_has_char(const LineBuffer& b);
// The next buffered character; line_has_char must be true.
int16_t line_take_char(LineBuffer& b);

// Console: starts a line when none is buffered, feeds one key code. Printable
// codes are stored and echoed on the screen (up to 127), Backspace erases the
// last one, Enter stores '\n' and ends the line. Returns true when it ended.
bool line_feed_key(LineBuffer& b, uint8_t code, Screen& echo);

inline constexpr int kStreamChunk = 4096;

struct StreamInput {
    uint8_t chunk[kStreamChunk];
    int32_t length;
    int32_t next;
    bool at_end;  // end of input seen: every later read answers -1
};

bool stream_has_char(const StreamInput& s);
int16_t stream_take_char(StreamInput& s);
// Stores what one read() returned: n > 0 bytes, 0 end of input, < 0 an error
// (treated as end of input).
void stream_fill(StreamInput& s, const uint8_t* bytes, long n);

}  // namespace core
