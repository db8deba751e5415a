/*
 * Turns key codes and raw input bytes into characters handed out one at a time. Console codes are
 * edited and echoed by line_feed_key and released only at Enter, while stream bytes can be taken
 * as soon as stream_fill stores them. In both buffers the unread part runs from next up to length.
 */
#include "core/line_input.h"

#include <cstring>

namespace core {

bool line_has_char(const LineBuffer& b) { return !b.editing && b.next < b.length; }

int16_t line_take_char(LineBuffer& b) {
    const int16_t c = b.chars[b.next++];
    if (b.next == b.length) b.next = b.length = 0;
    return c;
}

// While a finished line still has characters to hand out, keys are ignored.
bool line_feed_key(LineBuffer& b, uint8_t code, Screen& echo) {
    if (!b.editing) {
        if (line_has_char(b)) return false;
        b.length = b.next = 0;
        b.editing = true;
        b.skip_scan_code = false;
    }
    // The two codes of an extended key arrive in separate calls, so the flag is kept in the
    // buffer; Up sends 0, then 72, which would otherwise be typed as 'H'.
    if (b.skip_scan_code) {
        b.skip_scan_code = false;
        return false;
    }
    if (code == 0) {
        b.skip_scan_code = true;
    } else if (code == 8) {
        if (b.length > 0) {
            --b.length;
            screen_erase_char(echo);
        }
    } else if (code == 13) {
        // Always fits: typing stops at 127 codes, leaving the last of the 128 slots free.
        b.chars[b.length++] = '\n';
        b.editing = false;
        screen_draw_text(echo, "\n", 1);
        return true;
    } else if ((code >= 32 && code != 127) && b.length < kLineMaxChars) {
        b.chars[b.length++] = code;
        screen_draw_text(echo, reinterpret_cast<const char*>(&code), 1);
    }
    return false;
}

// Tests before each pop, since a key popped while a finished line is unread would be lost.
bool line_feed_keys(LineBuffer& b, KeyQueue& keys, Screen& echo) {
    while (!line_has_char(b) && !key_queue_empty(keys)) line_feed_key(b, key_queue_pop(keys), echo);
    return line_has_char(b);
}

bool stream_has_char(const StreamInput& s) { return s.at_end || s.next < s.length; }

int16_t stream_take_char(StreamInput& s) {
    if (s.next < s.length) return s.chunk[s.next++];
    return -1;
}

void stream_fill(StreamInput& s, const uint8_t* bytes, long n) {
    if (s.at_end) return;
    if (n <= 0) {
        s.at_end = true;
        return;
    }
    // Keep what is still unread and append as much as fits.
    const int32_t unread = s.length - s.next;
    // The ranges can overlap, hence memmove: with next 1000 and length 4096, 3096 bytes move down
    // and room is 1000.
    std::memmove(s.chunk, s.chunk + s.next, static_cast<size_t>(unread));
    const long room = kStreamChunk - unread;
    const int32_t take = static_cast<int32_t>(n < room ? n : room);
    std::memcpy(s.chunk + unread, bytes, static_cast<size_t>(take));
    s.length = unread + take;
    s.next = 0;
}

}  // namespace core
