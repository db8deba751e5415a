// Fuzzes the input layer: key presses and text input decoded into the bounded
// key queue, the console line typed from that queue with echo and editing, the
// redirected standard-input stream, and text written at the same text position.
//
// Each input is a list of operations. A plain model runs beside the real
// structures: the queue must hand out exactly the codes that went in, whole
// keystrokes or none; text input gives the code page 437 codes of the
// characters that the C library's UTF-8 decoder (mbrtowc) and its code page
// 437 converter (iconv) find in it, none for malformed or overlong forms, and
// nothing while it is the text of a key press that has its own codes; a
// console line holds at most 127 characters and ends in one '\n'; the stream
// hands out every byte it was given, in order, as 0..255, and -1 for ever once
// the end was seen. After each console read and each text written, the screen's
// pixels show the model's grid of characters in the font, so the typed line
// appears on the screen exactly as typed and edited.
#include <iconv.h>

#include <clocale>
#include <cstring>
#include <cwchar>
#include <deque>
#include <string>

#include "core/font.h"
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

    std::deque<uint8_t> queued;  // what the queue must hand out
    bool key_has_codes = false;  // the last key press was one with its own codes
    std::string console;         // the console line being typed, model
    bool console_skip = false;   // the model's "next code is a scan code"
    // What the screen must show: the pixels of the model's characters in
    // the font, and the text position.
    uint8_t shown[core::kScreenHeight][core::kScreenWidth];
    int row = 0, column = 0;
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
    s.key_has_codes = false;
    std::memset(s.shown, 0, sizeof s.shown);
    s.row = s.column = 0;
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

constexpr int kCellWidth = core::kScreenWidth / core::kTextColumns;
constexpr int kCellHeight = core::kScreenHeight / core::kTextRows;

// The text grid as the header describes it: a character fills the cell at
// the position, which moves on, wrapping after the last column; a new line
// goes to the start of the next row, the picture scrolling up a row below the
// last; an erase steps back, to the end of the row above from a row's start,
// and blanks that cell.
void grid_cell(State& s, const uint8_t* glyph) {
    for (int y = 0; y < kCellHeight; ++y) {
        uint8_t* pixels = &s.shown[s.row * kCellHeight + y][s.column * kCellWidth];
        for (int x = 0; x < kCellWidth; ++x) pixels[x] = (glyph[y] >> (7 - x) & 1) ? core::kTextColor : 0;
    }
}

void grid_new_line(State& s) {
    s.column = 0;
    if (s.row + 1 < core::kTextRows) {
        ++s.row;
        return;
    }
    constexpr size_t kRowBytes = sizeof s.shown[0] * kCellHeight;
    std::memmove(s.shown[0], s.shown[kCellHeight], sizeof s.shown - kRowBytes);
    std::memset(s.shown[core::kScreenHeight - kCellHeight], 0, kRowBytes);
}

void grid_put(State& s, uint8_t c) {
    grid_cell(s, core::kFont8x16[c]);
    if (++s.column == core::kTextColumns) grid_new_line(s);
}

void grid_erase(State& s) {
    if (s.column > 0) {
        --s.column;
    } else if (s.row > 0) {
        --s.row;
        s.column = core::kTextColumns - 1;
    } else {
        return;
    }
    constexpr uint8_t kBlank[kCellHeight] = {};
    grid_cell(s, kBlank);
}

// Every pixel of the screen and the text position are the model's.
void check_screen(const State& s) {
    FUZZ_CHECK(s.screen.text_row == s.row && s.screen.text_column == s.column);
    FUZZ_CHECK(std::memcmp(s.screen.pixels, s.shown, sizeof s.shown) == 0);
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
    s.key_has_codes = n > 0;
    const std::string added = appended(s, before);
    // A keystroke goes in whole or not at all; a full queue drops it.
    if (n == 0 || before + n > core::kKeyQueueCapacity) {
        FUZZ_CHECK(added.empty());
    } else {
        FUZZ_CHECK(added == std::string(reinterpret_cast<const char*>(expect), n));
    }
    for (char c : added) s.queued.push_back(static_cast<uint8_t>(c));
}

iconv_t to_cp437 = reinterpret_cast<iconv_t>(-1);

// The codes text input must give: each character that the C library decodes
// from UTF-8 and converts to code page 437, except the control characters,
// which come from the key table. A byte that does not start a valid sequence
// is dropped, and decoding goes on at the next byte.
std::string expected_codes(const char* text) {
    std::string out;
    const char* p = text;
    const char* end = text + std::strlen(text);
    while (p < end) {
        std::mbstate_t shift{};
        wchar_t wide;
        const size_t n = std::mbrtowc(&wide, p, static_cast<size_t>(end - p), &shift);
        if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
            ++p;
            continue;
        }
        p += n;
        // The C library also takes the old five- and six-byte forms and code
        // points past U+10FFFF, which are no characters.
        const auto cp = static_cast<uint32_t>(wide);
        if (cp > 0x10FFFF || cp < 32 || cp == 127) continue;
        char* in = reinterpret_cast<char*>(&wide);
        size_t in_left = sizeof wide;
        char code;
        char* o = &code;
        size_t out_left = 1;
        iconv(to_cp437, nullptr, nullptr, nullptr, nullptr);
        if (iconv(to_cp437, &in, &in_left, &o, &out_left) == static_cast<size_t>(-1) || out_left != 0)
            continue;
        out += code;
    }
    return out;
}

void text_input(State& s, Bytes& in) {
    char text[32] = {};  // SDL text events carry up to 31 bytes
    in.take(reinterpret_cast<uint8_t*>(text), in.byte() % 32);

    const int before = s.queue.count;
    core::decode_text_input(s.decoder, s.queue, text);
    const std::string added = appended(s, before);
    // Dropped only while it is the text of a key that gave codes of its own;
    // otherwise every character, one single-code keystroke each, as far as
    // the queue has room.
    const size_t room = static_cast<size_t>(core::kKeyQueueCapacity - before);
    FUZZ_CHECK(added == (s.key_has_codes ? std::string() : expected_codes(text).substr(0, room)));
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
        grid_new_line(s);
        return true;
    } else if (code == 8) {
        if (!s.console.empty()) {
            s.console.pop_back();
            grid_erase(s);
        }
    } else if (code >= 32 && code != 127 && s.console.size() < core::kLineMaxChars) {
        s.console += static_cast<char>(code);
        grid_put(s, code);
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
        FUZZ_CHECK(s.line.length >= 0 && s.line.length <= core::kLineMaxChars + 1);
        if (ended) {
            FUZZ_CHECK(s.line.length == static_cast<int>(s.console.size()));
            FUZZ_CHECK(std::memcmp(s.line.chars, s.console.data(), s.console.size()) == 0);
            for (char c : s.console) s.line_out.push_back(static_cast<uint8_t>(c));
            s.console.clear();
        }
    }
    check_screen(s);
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
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (c == '\n') {
            grid_new_line(s);
        } else if (c >= 32 && c != 127) {
            grid_put(s, c);
        }
    }
    check_screen(s);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) fuzz::fail("no C.UTF-8 locale", __FILE__, __LINE__);
    to_cp437 = iconv_open("CP437", "WCHAR_T");
    if (to_cp437 == reinterpret_cast<iconv_t>(-1))
        fuzz::fail("no code page 437 in iconv", __FILE__, __LINE__);
    return 0;
}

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
