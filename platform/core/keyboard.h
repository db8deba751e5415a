// Keystrokes as a PC BIOS delivers them: a bounded queue of codes 0..255 and
// the decoding of key presses (USB HID usages, equal to SDL scancodes) and
// text input into those codes.
#pragma once

#include <cstdint>

namespace core {

inline constexpr int kKeyQueueCapacity = 64;  // codes, not keystrokes

struct KeyQueue {
    uint8_t codes[kKeyQueueCapacity];
    int16_t head;
    int16_t count;
};

// Adds the codes of one keystroke (1 or 2) all together, or none when they do
// not fit. Returns whether they were added.
bool key_queue_push(KeyQueue& q, const uint8_t* codes, int count);
bool key_queue_empty(const KeyQueue& q);
// The oldest code; the queue must not be empty.
uint8_t key_queue_pop(KeyQueue& q);

// Modifiers held during a key press. The backend sets kModShift for either
// Shift key, kModCtrl for either Ctrl key and kModAlt for the left Alt key only:
// right Alt is AltGr on many layouts and must keep producing text.
enum KeyModifier : unsigned {
    kModShift = 1,
    kModCtrl = 2,
    kModAlt = 4,
};

// What the user's keyboard layout calls a key: the ASCII character 1..126 it
// types with no modifier held (Escape is 27), or one of these.
// Esc, Ctrl+letter and Ctrl+C follow the layout; every other key follows its
// place on the keyboard, its usage, as a PC's scan codes do.
inline constexpr int32_t kSymbolUnknown = -1;  // the backend cannot tell: the usage decides
inline constexpr int32_t kSymbolNone = 0;      // a key without a character (arrows, modifiers)
inline constexpr int32_t kSymbolPause = 256;   // Pause, which is Break with Ctrl
// A character beyond ASCII (a letter of another script): with Ctrl the key
// gives the code of the letter at its place on a US keyboard.
inline constexpr int32_t kSymbolOtherCharacter = 257;

// Codes of a key press from the key table: 0 when the key is not in the table
// (its character comes from text input), else 1 or 2 codes written to out.
int key_press_codes(int usage, unsigned modifiers, uint8_t out[2], int32_t symbol = kSymbolUnknown);

// Ctrl+C and Ctrl+Break (Ctrl with the Pause key), which a PC's default
// interrupt handler answered by ending the program, whatever it waited for.
// Held Alt makes them other keys; Shift changes nothing. Ctrl+C is the key
// that gives the code of Ctrl+C, 3.
bool is_interrupt_key(int usage, unsigned modifiers, int32_t symbol = kSymbolUnknown);

// The USB HID usage of a key by its PC scan code (set 1, as a PC keyboard
// and Windows report them; `extended` for the codes after an 0xE0 prefix),
// or 0 for none.
int usage_from_scan_code(int scan_code, bool extended);

struct KeyDecoder {
    bool suppress_text;  // the last press was a table key: drop its text
};

// Feeds a key press (repeats included) into the queue.
void decode_key_press(KeyDecoder& d, KeyQueue& q, int usage, unsigned modifiers,
                      int32_t symbol = kSymbolUnknown);
// Feeds UTF-8 text input: each character becomes its code page 437 code, or is dropped.
void decode_text_input(KeyDecoder& d, KeyQueue& q, const char* utf8);

}  // namespace core
