// Line-buffered standard input. Two sources feed the same buffer: the window
// keyboard as a console (typed, echoed, edited, ended by Enter) and a real
// redirected standard input (bytes as they come).
#pragma once

#include <cstdint>

#include "core/keyboard.h"
#include "core/screen.h"

namespace core {

inline constexpr int kLineMaxChars = 127;

struct LineBuffer {
    uint8_t chars[kLineMaxChars + 1];  // the line and its '\n'
    int16_t length;
    int16_t next;         // index of the next character to hand out
    bool editing;         // a console line is being typed
    bool skip_scan_code;  // the last code was the 0 of an extended key
};

// True when read_char can answer without waiting.
bool line_has_char(const LineBuffer& b);
// The next buffered character; line_has_char must be true.
int16_t line_take_char(LineBuffer& b);

// Console: starts a line when none is buffered, feeds one key code. Printable
// codes are stored and echoed on the screen (up to 127), Backspace erases the
// last one, Enter stores '\n', echoes a new line and ends the line. The 0 of an
// extended key and the scan code after it are skipped, other control codes
// ignored. Returns true when the line ended. Keys fed while a finished line
// still has characters to hand out are ignored.
bool line_feed_key(LineBuffer& b, uint8_t code, Screen& echo);
// Console: feeds codes from the key queue, oldest first, until the buffer has a
// character to hand out or the queue is empty. Keys typed after Enter stay in
// the queue. Returns line_has_char: false means wait for more keys.
bool line_feed_keys(LineBuffer& b, KeyQueue& keys, Screen& echo);

inline constexpr int kStreamChunk = 4096;

struct StreamInput {
    uint8_t chunk[kStreamChunk];
    int32_t length;
    int32_t next;
    bool at_end;  // end of input seen: every later read answers -1
};

// True when stream_take_char can answer without a read: bytes are buffered or
// the input has ended.
bool stream_has_char(const StreamInput& s);
// The next buffered byte; -1 once the input has ended and nothing is buffered.
int16_t stream_take_char(StreamInput& s);
// Stores what one read() returned: n > 0 bytes, 0 end of input, < 0 an error
// (treated as end of input). Bytes are added after those still unread, as many
// as fit; nothing is added once the input has ended.
void stream_fill(StreamInput& s, const uint8_t* bytes, long n);

}  // namespace core
