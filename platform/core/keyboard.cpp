#include "core/keyboard.h"

#include "core/font.h"

namespace core {

bool key_queue_push(KeyQueue& q, const uint8_t* codes, int count) {
    if (count <= 0 || count > kKeyQueueCapacity - q.count) return false;
    for (int i = 0; i < count; ++i) q.codes[(q.head + q.count + i) % kKeyQueueCapacity] = codes[i];
    q.count = static_cast<int16_t>(q.count + count);
    return true;
}

bool key_queue_empty(const KeyQueue& q) { return q.count == 0; }

uint8_t key_queue_pop(KeyQueue& q) {
    const uint8_t code = q.codes[q.head];
    q.head = static_cast<int16_t>((q.head + 1) % kKeyQueueCapacity);
    --q.count;
    return code;
}

namespace {

// USB HID keyboard usages (the same numbers as SDL scancodes).
enum Usage : uint8_t {
    kUsageA = 4,   // A..Z are 4..29
    kUsage1 = 30,  // 1..9 are 30..38, 0 is 39
    kUsageEnter = 40,
    kUsageEscape = 41,
    kUsageBackspace = 42,
    kUsageTab = 43,
    kUsageF1 = 58,  // F1..F12 are 58..69
    kUsageF11 = 68,
    kUsageF12 = 69,
    kUsagePause = 72,  // Break with Ctrl
    kUsageInsert = 73,
    kUsageHome = 74,
    kUsagePageUp = 75,
    kUsageDelete = 76,
    kUsageEnd = 77,
    kUsagePageDown = 78,
    kUsageRight = 79,
    kUsageLeft = 80,
    kUsageDown = 81,
    kUsageUp = 82,
    kUsageKeypadEnter = 88,
};

constexpr uint8_t kCodeEscape = 27;

// Which modifiers a row is for: one of them, or any at all. Of several held
// modifiers Alt counts first, then Ctrl, then Shift, as on the PC.
enum Held : uint8_t { kPlain, kShift, kCtrl, kAlt, kAny };

struct KeyRow {
    uint8_t usage;
    Held held;
    uint8_t count;
    uint8_t codes[2];
};

constexpr KeyRow ascii(uint8_t usage, Held held, uint8_t code) { return {usage, held, 1, {code, 0}}; }
constexpr KeyRow extended(uint8_t usage, Held held, uint8_t scan) { return {usage, held, 2, {0, scan}}; }

// PC scan codes of the letters A..Z.
constexpr uint8_t kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

struct KeyTable {
    KeyRow rows[128];
    int size;
};

constexpr KeyTable make_key_table() {
    KeyTable t{};
    auto add = [&t](KeyRow r) { t.rows[t.size++] = r; };
    add(ascii(kUsageEscape, kAny, kCodeEscape));  // when the layout does not say
    add(ascii(kUsageEnter, kAny, 13));
    add(ascii(kUsageKeypadEnter, kAny, 13));
    add(ascii(kUsageBackspace, kAny, 8));
    add(ascii(kUsageTab, kAny, 9));
    add(extended(kUsageUp, kAny, 72));
    add(extended(kUsageDown, kAny, 80));
    add(extended(kUsageLeft, kAny, 75));
    add(extended(kUsageRight, kAny, 77));
    add(extended(kUsageHome, kAny, 71));
    add(extended(kUsageEnd, kAny, 79));
    add(extended(kUsagePageUp, kAny, 73));
    add(extended(kUsagePageDown, kAny, 81));
    add(extended(kUsageInsert, kAny, 82));
    add(extended(kUsageDelete, kAny, 83));
    for (uint8_t i = 0; i < 10; ++i) {
        const uint8_t f = static_cast<uint8_t>(kUsageF1 + i);
        add(extended(f, kPlain, static_cast<uint8_t>(59 + i)));
        add(extended(f, kShift, static_cast<uint8_t>(84 + i)));
        add(extended(f, kCtrl, static_cast<uint8_t>(94 + i)));
        add(extended(f, kAlt, static_cast<uint8_t>(104 + i)));
    }
    add(extended(kUsageF11, kAny, 133));
    add(extended(kUsageF12, kAny, 134));
    for (uint8_t i = 0; i < 26; ++i) {
        const uint8_t letter = static_cast<uint8_t>(kUsageA + i);
        add(extended(letter, kAlt, kLetterScan[i]));
    }
    for (uint8_t i = 0; i < 10; ++i)  // the digit row runs 1..9, 0
        add(extended(static_cast<uint8_t>(kUsage1 + i), kAlt, static_cast<uint8_t>(120 + i)));
    return t;
}

constexpr KeyTable kKeyTable = make_key_table();

Held held_of(unsigned modifiers) {
    if (modifiers & kModAlt) return kAlt;
    if (modifiers & kModCtrl) return kCtrl;
    if (modifiers & kModShift) return kShift;
    return kPlain;
}

// Decodes one UTF-8 sequence at s; returns its length (0 at the end) and the
// code point, or UINT32_MAX for a malformed sequence (length 1 then).
int utf8_next(const unsigned char* s, uint32_t& cp) {
    const unsigned char c = s[0];
    if (c == 0) return 0;
    int len;
    uint32_t min;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xe0) == 0xc0) {
        len = 2, min = 0x80, cp = c & 0x1f;
    } else if ((c & 0xf0) == 0xe0) {
        len = 3, min = 0x800, cp = c & 0x0f;
    } else if ((c & 0xf8) == 0xf0) {
        len = 4, min = 0x10000, cp = c & 0x07;
    } else {
        cp = UINT32_MAX;
        return 1;
    }
    for (int i = 1; i < len; ++i) {
        if ((s[i] & 0xc0) != 0x80) {  // also stops at the terminating 0
            cp = UINT32_MAX;
            return 1;
        }
        cp = cp << 6 | (s[i] & 0x3f);
    }
    if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) cp = UINT32_MAX;
    return len;
}

bool is_usage_letter(int usage) { return usage >= kUsageA && usage < kUsageA + 26; }

// The control code 1..26 that Ctrl gives the key: that of the letter the
// layout types with it, of the letter at its place when the layout types a
// character beyond ASCII there or does not say; 0 for none.
int control_letter(int usage, int32_t symbol) {
    if (symbol >= 'a' && symbol <= 'z') return symbol - 'a' + 1;
    if (symbol >= 'A' && symbol <= 'Z') return symbol - 'A' + 1;
    if ((symbol == kSymbolUnknown || symbol == kSymbolOtherCharacter) && is_usage_letter(usage))
        return usage - kUsageA + 1;
    return 0;
}

bool is_pause(int usage, int32_t symbol) {
    return symbol == kSymbolPause || (symbol == kSymbolUnknown && usage == kUsagePause);
}

// Scan codes 0x00..0x58 without a prefix, by their place on the keyboard.
constexpr uint8_t kUsageOfScanCode[0x59] = {
    0,    0x29, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24,
    0x25, 0x26, 0x27, 0x2D, 0x2E, 0x2A, 0x2B,  // Esc 1..0 - = BS Tab
    0x14, 0x1A, 0x08, 0x15, 0x17, 0x1C, 0x18, 0x0C, 0x12,
    0x13, 0x2F, 0x30, 0x28, 0xE0, 0x04, 0x16,  // Q..P [ ] Enter Ctrl A S
    0x07, 0x09, 0x0A, 0x0B, 0x0D, 0x0E, 0x0F, 0x33, 0x34,
    0x35, 0xE1, 0x31, 0x1D, 0x1B, 0x06, 0x19,  // D..L ; ' ` Shift \ Z X C V
    0x05, 0x11, 0x10, 0x36, 0x37, 0x38, 0xE5, 0x55, 0xE2,
    0x2C, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E,  // B N M , . / Shift * Alt Space Caps F1..F4
    0x3F, 0x40, 0x41, 0x42, 0x43, 0x53, 0x47, 0x5F, 0x60,
    0x61, 0x56, 0x5C, 0x5D, 0x5E, 0x57, 0x59,              // F5..F10 NumLock ScrollLock keypad
    0x5A, 0x5B, 0x62, 0x63, 0,    0,    0x64, 0x44, 0x45,  // keypad 2 3 0 . ; <> F11 F12
};

struct ExtendedScanCode {
    uint8_t scan_code, usage;
};
constexpr ExtendedScanCode kUsageOfExtendedScanCode[] = {
    {0x1C, kUsageKeypadEnter},
    {0x1D, 0xE4},
    {0x35, 0x54},
    {0x37, 0x46},  // keypad / , Print Screen
    {0x38, 0xE6},
    {0x46, kUsagePause},
    {0x47, kUsageHome},
    {0x48, kUsageUp},
    {0x49, kUsagePageUp},
    {0x4B, kUsageLeft},
    {0x4D, kUsageRight},
    {0x4F, kUsageEnd},
    {0x50, kUsageDown},
    {0x51, kUsagePageDown},
    {0x52, kUsageInsert},
    {0x53, kUsageDelete},
    {0x5B, 0xE3},
    {0x5C, 0xE7},
    {0x5D, 0x65},  // the Windows keys, the menu key
};

}  // namespace

int usage_from_scan_code(int scan_code, bool extended) {
    if (!extended) {
        return scan_code >= 0 && scan_code < static_cast<int>(sizeof kUsageOfScanCode)
                   ? kUsageOfScanCode[scan_code]
                   : 0;
    }
    // Ctrl+Break sends Pause's code 0x46 after the prefix (0xE0 0x46).
    for (const ExtendedScanCode& e : kUsageOfExtendedScanCode) {
        if (e.scan_code == scan_code) return e.usage;
    }
    return 0;
}

int key_press_codes(int usage, unsigned modifiers, uint8_t out[2], int32_t symbol) {
    const Held held = held_of(modifiers);
    const auto one = [out](int code) {
        out[0] = static_cast<uint8_t>(code);
        out[1] = 0;
        return 1;
    };
    // Esc is the key the layout calls Escape, wherever it is.
    if (symbol == kCodeEscape) return one(kCodeEscape);
    if (symbol != kSymbolUnknown && usage == kUsageEscape) return 0;
    if (held == kCtrl) {
        if (const int code = control_letter(usage, symbol)) return one(code);
        if (is_usage_letter(usage)) return 0;  // the layout types no letter there
    }
    const KeyRow* row = nullptr;  // a row for these modifiers wins over a row for any
    for (int i = 0; i < kKeyTable.size && !(row && row->held == held); ++i) {
        const KeyRow& r = kKeyTable.rows[i];
        if (r.usage == usage && (r.held == held || r.held == kAny)) row = &r;
    }
    if (!row) return 0;
    out[0] = row->codes[0];
    out[1] = row->codes[1];
    return row->count;
}

bool is_interrupt_key(int usage, unsigned modifiers, int32_t symbol) {
    constexpr int kControlC = 'c' - 'a' + 1;
    return held_of(modifiers) == kCtrl &&
           (is_pause(usage, symbol) || control_letter(usage, symbol) == kControlC);
}

void decode_key_press(KeyDecoder& d, KeyQueue& q, int usage, unsigned modifiers, int32_t symbol) {
    uint8_t codes[2];
    const int n = key_press_codes(usage, modifiers, codes, symbol);
    d.suppress_text = n > 0;
    if (n > 0) key_queue_push(q, codes, n);
}

void decode_text_input(KeyDecoder& d, KeyQueue& q, const char* utf8) {
    if (d.suppress_text || !utf8) return;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(utf8);
    uint32_t cp;
    while (int len = utf8_next(s, cp)) {
        s += len;
        if (cp == UINT32_MAX || cp < 32 || cp == 127) continue;  // control keys come from the key table
        const int16_t code = unicode_to_cp437(cp);
        if (code < 0) continue;
        const uint8_t c = static_cast<uint8_t>(code);
        key_queue_push(q, &c, 1);
    }
}

}  // namespace core
