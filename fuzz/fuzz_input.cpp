// Fuzzes the input layer: key presses and text input decoded into the bounded
// key queue, the console line typed from that queue with echo and editing, the
// redirected standard-input stream, and text written at the same text position.
//
// Each input is a list of operations. A plain model runs beside the real
// structures: the queue must hand out exactly the codes that went in, whole
// keystrokes or none; a console line holds at most 127 characters and ends in
// one '\n'; the stream hands out every byte it was given, in order, as 0..255,
// and -1 for ever once the end was seen.
#include <cstring>
#include <deque>
#include <string>

#include "core/keyboard.h"
#include "core/line_input.h"
#include "core/screen.h"
#include "fuzz_support.h"

namespace {

using fuzz::Bytes;

struct State {
    core::KeyQueue queue;
    core::KeyDecoder decoder;
    core::LineBuffer line;
    core::StreamInput stream;
    core::Screen screen;

    std::deque<uint8_t> queued;      // what the queue must hand out
    std::string console;             // the console line being typed, model
    bool console_skip = false;       // the model's "next code is a scan code"
    std::deque<int16_t> line_out;    // characters the line buffer must still hand out
    std::deque<uint8_t> stream_out;  // bytes the stream must still hand out
    bool stream_ended = false;
};

State* state = new State;  // one instance, reused: Screen is large

void reset(State& s) {
    std::memset(&s.queue, 0, sizeof s.queue);
    std::memset(&s.decoder, 0, sizeof s.decoder);
    std::memset(&s.line, 0, sizeof s.line);
    std::memset(&s.stream, 0, sizeof s.stream);
    core::screen_reset(s.screen);
    s.queued.clear();
    s.console.clear();
    s.console_skip = false;
    s.line_out.clear();
    s.stream_out.clear();
    s.stream_ended = false;
}

uint8_t queue_at(const core::KeyQueue& q, int i) { return q.codes[(q.head + i) % core::kKeyQueueCapacity]; }

void check_queue(const State& s) {
    FUZZ_CHECK(s.queue.count >= 0 && s.queue.count <= core::kKeyQueueCapacity);
    FUZZ_CHECK(s.queue.head >= 0 && s.queue.head < core::kKeyQueueCapacity);
    FUZZ_CHECK(static_cast<size_t>(s.queue.count) == s.queued.size());
    for (int i = 0; i < s.queue.count; ++i) FUZZ_CHECK(queue_at(s.queue, i) == s.queued[i]);
    FUZZ_CHECK(core::key_queue_empty(s.queue) == s.queued.empty());
}

void check_text_position(const core::Screen& sc) {
    FUZZ_CHECK(sc.text_column >= 0 && sc.text_column < core::kTextColumns);
    FUZZ_CHECK(sc.text_row >= 0 && sc.text_row < core::kTextRows);
}

// Codes that a decode call appended to the queue, read from its tail.
std::string appended(const State& s, int before) {
    std::string out;
    for (int i = before; i < s.queue.count; ++i) out += static_cast<char>(queue_at(s.queue, i));
    return out;
}

void key_press(State& s, Bytes& in) {
    const int usage = in.u16() % 512;  // SDL scancodes are below 512
    const unsigned mods = in.byte() & 7;
    uint8_t expect[2] = {0xAA, 0xAA};
    const int n = core::key_press_codes(usage, mods, expect);
    FUZZ_CHECK(n >= 0 && n <= 2);
    if (n == 2) FUZZ_CHECK(expect[0] == 0);  // extended keys: 0, then the scan code
    if (n == 1) FUZZ_CHECK(expect[0] != 0);

    const int before = s.queue.count;
    core::decode_key_press(s.decoder, s.queue, usage, mods);
    const std::string added = appended(s, before);
    // A keystroke goes in whole or not at all; a full queue drops it.
    if (n == 0 || before + n > core::kKeyQueueCapacity) {
        FUZZ_CHECK(added.empty());
    } else {
        FUZZ_CHECK(added == std::string(reinterpret_cast<const char*>(expect), n));
    }
    for (char c : added) s.queued.push_back(static_cast<uint8_t>(c));
}

// The number of UTF-8 characters in text, counting every lead byte or stray byte once.
size_t utf8_characters(const char* text) {
    size_t n = 0;
    for (const char* p = text; *p; ++p) n += (static_cast<uint8_t>(*p) & 0xC0) != 0x80;
    return n;
}

void text_input(State& s, Bytes& in) {
    char text[32] = {};  // SDL text events carry up to 31 bytes
    in.take(reinterpret_cast<uint8_t*>(text), in.byte() % 32);
    bool ascii = true;
    for (const char* p = text; *p; ++p) ascii &= *p >= 32 && *p < 127;

    const int before = s.queue.count;
    const bool suppressed = s.decoder.suppress_text;
    core::decode_text_input(s.decoder, s.queue, text);
    const std::string added = appended(s, before);
    // At most one code a character, each a single-code keystroke.
    FUZZ_CHECK(added.size() <= utf8_characters(text));
    // Printable ASCII comes through as itself, as far as the queue has room.
    if (ascii && !suppressed) {
        const size_t room = static_cast<size_t>(core::kKeyQueueCapacity - before);
        const std::string all(text);
        FUZZ_CHECK(added == all.substr(0, room));
    }
    for (char c : added) s.queued.push_back(static_cast<uint8_t>(c));
}

void read_key(State& s) {
    if (core::key_queue_empty(s.queue)) return;
    const uint8_t c = core::key_queue_pop(s.queue);
    FUZZ_CHECK(!s.queued.empty() && c == s.queued.front());
    s.queued.pop_front();
}

// The model of one console keystroke: the 0 of an extended key and the scan
// code after it are not characters, Backspace erases, Enter ends the line,
// other control codes are ignored, and the line holds 127 characters.
bool model_console_key(State& s, uint8_t code) {
    if (s.console_skip) {
        s.console_skip = false;
        return false;
    }
    if (code == 0) {
        s.console_skip = true;
    } else if (code == 13) {
        s.console += '\n';
        return true;
    } else if (code == 8) {
        if (!s.console.empty()) s.console.pop_back();
    } else if (code >= 32 && code != 127 && s.console.size() < core::kLineMaxChars) {
        s.console += static_cast<char>(code);
    }
    return false;
}

// What read_char does on the console: takes keystrokes until Enter, or until
// the queue runs dry (the real call would wait for more there).
void console_read(State& s) {
    while (!core::line_has_char(s.line) && !core::key_queue_empty(s.queue)) {
        const uint8_t code = core::key_queue_pop(s.queue);
        FUZZ_CHECK(!s.queued.empty() && code == s.queued.front());
        s.queued.pop_front();
        const bool ended = core::line_feed_key(s.line, code, s.screen);
        FUZZ_CHECK(ended == model_console_key(s, code));
        check_text_position(s.screen);
        FUZZ_CHECK(s.line.length >= 0 && s.line.length <= core::kLineMaxChars + 1);
        if (ended) {
            FUZZ_CHECK(s.line.length == static_cast<int>(s.console.size()));
            FUZZ_CHECK(std::memcmp(s.line.chars, s.console.data(), s.console.size()) == 0);
            for (char c : s.console) s.line_out.push_back(static_cast<uint8_t>(c));
            s.console.clear();
        }
    }
    while (core::line_has_char(s.line)) {
        const int16_t c = core::line_take_char(s.line);
        FUZZ_CHECK(!s.line_out.empty() && c == s.line_out.front());
        s.line_out.pop_front();
    }
    FUZZ_CHECK(s.line_out.empty());
}

void stream_fill(State& s, Bytes& in) {
    if (s.stream_ended || core::stream_has_char(s.stream)) return;  // the backend reads only when dry
    const uint8_t kind = in.byte();
    if (kind < 8) {
        core::stream_fill(s.stream, nullptr, kind < 4 ? 0 : -1);  // end of input, or an error
        s.stream_ended = true;
        return;
    }
    uint8_t bytes[core::kStreamChunk];
    const size_t n = in.take(bytes, kind < 128 ? kind : (size_t{kind} << 4));
    if (n == 0) return;
    core::stream_fill(s.stream, bytes, static_cast<long>(n));
    s.stream_out.insert(s.stream_out.end(), bytes, bytes + n);
}

void stream_read(State& s, Bytes& in) {
    for (int n = in.byte() % 64 + 1; n > 0; --n) {
        if (!core::stream_has_char(s.stream) && !s.stream_ended) {
            FUZZ_CHECK(s.stream_out.empty());
            return;  // read_char would block on read() here
        }
        const int16_t c = core::stream_take_char(s.stream);
        if (s.stream_out.empty()) {
            FUZZ_CHECK(s.stream_ended && c == -1);
        } else {
            FUZZ_CHECK(c == s.stream_out.front());  // 0..255: a byte 255 is not the end
            s.stream_out.pop_front();
        }
    }
}

void print(State& s, Bytes& in) {
    char text[256];
    const size_t n = in.take(reinterpret_cast<uint8_t*>(text), in.byte());
    core::screen_draw_text(s.screen, text, n);
    check_text_position(s.screen);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    State& s = *state;
    reset(s);
    Bytes in(data, size);
    while (!in.empty()) {
        switch (in.byte() % 8) {
            case 0:
            case 1:
                key_press(s, in);
                break;
            case 2:
                text_input(s, in);
                break;
            case 3:
                read_key(s);
                break;
            case 4:
                console_read(s);
                break;
            case 5:
                stream_fill(s, in);
                break;
            case 6:
                stream_read(s, in);
                break;
            case 7:
                print(s, in);
                break;
        }
        check_queue(s);
    }
    return 0;
}
