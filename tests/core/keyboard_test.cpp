/*
 * Checks how key presses and text events become the byte codes a PC BIOS program reads, and how
 * those codes wait in a bounded queue. The table tests go through the press helpers, which wrap
 * core::key_press_codes and return what it wrote as a vector. The queue test pushes and drains a
 * KeyQueue directly. The decoder tests feed a KeyDecoder runs of key and text events, because
 * whether text counts depends on the key press before it. The last tests start one stage earlier,
 * from scan codes, and send many of the resulting usages through the same table.
 */
#include "core/keyboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using core::kModAlt;
using core::kModCtrl;
using core::kModShift;

// USB HID usages of the keys the cases use.
constexpr int kA = 4, kC = 6, kI = 12, kM = 16, kQ = 20, kZ = 29, k1 = 30, k0 = 39;
constexpr int kSemicolon = 51, kCapsLock = 57, kPause = 72;
constexpr int kEnter = 40, kEscape = 41, kBackspace = 42, kTab = 43, kSpace = 44;
constexpr int kF1 = 58, kF10 = 67, kF11 = 68, kF12 = 69;
constexpr int kInsert = 73, kHome = 74, kPageUp = 75, kDelete = 76, kEnd = 77, kPageDown = 78;
constexpr int kRight = 79, kLeft = 80, kDown = 81, kUp = 82, kKeypadEnter = 88, kLeftShift = 225;

// Both slots start as 0xEE, so a count larger than what was really written shows up as 238 in the
// vector. A count of 0 gives an empty vector, which the tables write as {}.
std::vector<int> press(int usage, unsigned mods) {
    uint8_t out[2] = {0xEE, 0xEE};
    const int n = core::key_press_codes(usage, mods, out);
    return std::vector<int>(out, out + n);
}

// Reading removes the codes, so a second call with no push in between gives an empty vector.
std::vector<int> drain(core::KeyQueue& q) {
    std::vector<int> codes;
    while (!core::key_queue_empty(q)) codes.push_back(core::key_queue_pop(q));
    return codes;
}

TEST(KeyTable, CodesAsThePcBiosDeliversThem) {
    struct Case {
        int usage;
        unsigned mods;
        std::vector<int> codes;
    };
    // The function keys up to F10 follow one sum per modifier: 59, 84, 94 or 104 for none, Shift,
    // Ctrl and Alt, plus the distance from F1. F10 with Ctrl is 94 + 9 = 103. F11 and F12 leave
    // that run with 133 and 134. An empty list means that the press itself gives no code.
    const Case cases[] = {
        {kEscape, 0, {27}},
        {kEscape, kModShift | kModCtrl, {27}},
        {kEnter, 0, {13}},
        {kKeypadEnter, 0, {13}},
        {kBackspace, 0, {8}},
        {kTab, 0, {9}},
        {kA, kModCtrl, {1}},
        {kC, kModCtrl | kModShift, {3}},
        {kZ, kModCtrl, {26}},
        {kUp, 0, {0, 72}},
        {kDown, 0, {0, 80}},
        {kLeft, kModShift, {0, 75}},
        {kRight, 0, {0, 77}},
        {kHome, 0, {0, 71}},
        {kEnd, 0, {0, 79}},
        {kPageUp, 0, {0, 73}},
        {kPageDown, 0, {0, 81}},
        {kInsert, 0, {0, 82}},
        {kDelete, 0, {0, 83}},
        {kF1, 0, {0, 59}},
        {kF10, 0, {0, 68}},
        {kF11, 0, {0, 133}},
        {kF12, 0, {0, 134}},
        {kF1, kModShift, {0, 84}},
        {kF10, kModShift, {0, 93}},
        {kF1, kModCtrl, {0, 94}},
        {kF10, kModCtrl, {0, 103}},
        {kF1, kModAlt, {0, 104}},
        {kF10, kModAlt, {0, 113}},
        {kF1, kModAlt | kModCtrl | kModShift, {0, 104}},  // Alt counts first
        {kF1, kModCtrl | kModShift, {0, 94}},             // then Ctrl
        {kA, kModAlt | kModCtrl, {0, 30}},
        {k1, kModAlt, {0, 120}},
        {k0, kModAlt, {0, 129}},
        // Keys whose character comes from text input.
        {kA, 0, {}},
        {kA, kModShift, {}},
        {kSpace, 0, {}},
        {k1, 0, {}},
        {k1, kModShift, {}},
        {kLeftShift, kModShift, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(press(c.usage, c.mods), c.codes) << "usage " << c.usage << " mods " << c.mods;
}

TEST(KeyTable, AltLettersGiveThePcScanCodeOfTheirKey) {
    // The PC numbers the letter keys row by row from these first codes.
    const struct {
        const char* letters;
        int first_scan;
    } rows[] = {{"QWERTYUIOP", 16}, {"ASDFGHJKL", 30}, {"ZXCVBNM", 44}};
    int covered = 0;
    for (const auto& row : rows)
        for (int i = 0; row.letters[i]; ++i, ++covered) {
            // Usages follow the alphabet while scan codes follow the keyboard rows. Q is usage 4 +
            // 16 = 20 with scan code 16, and W beside it is usage 26 with scan code 17.
            const int usage = kA + (row.letters[i] - 'A');
            EXPECT_EQ(press(usage, kModAlt), (std::vector<int>{0, row.first_scan + i})) << row.letters[i];
            EXPECT_EQ(press(usage, kModCtrl), (std::vector<int>{row.letters[i] - 'A' + 1})) << row.letters[i];
        }
    // The rows hold 10 + 9 + 7 letters. Without this count, a letter lost from one of the strings
    // would simply go untested.
    EXPECT_EQ(covered, 26);
    EXPECT_EQ(press(kQ, kModAlt), (std::vector<int>{0, 16}));
    // Digits 1 to 9 have usages 30 to 38 and give 120 to 128 with Alt. 0 comes after 9 in both
    // numberings, as usage 39 and code 129, so it has its own row in the first table.
    for (int digit = 1; digit <= 9; ++digit)
        EXPECT_EQ(press(k1 + digit - 1, kModAlt), (std::vector<int>{0, 119 + digit})) << digit;
}

// No symbol is passed here, so the key is judged by its place: usage 6 for C, 72 for Pause. Shift
// makes no difference, but Alt cancels the interrupt even when Ctrl is held.
TEST(InterruptKeys, CtrlCAndCtrlBreakOnlyWithCtrlAndWithoutAlt) {
    const struct {
        int usage;
        unsigned mods;
        bool interrupt;
    } cases[] = {
        {kC, kModCtrl, true},
        {kC, kModCtrl | kModShift, true},
        {kPause, kModCtrl, true},
        {kPause, kModCtrl | kModShift, true},
        {kC, 0, false},
        {kC, kModShift, false},
        {kC, kModAlt, false},
        {kC, kModCtrl | kModAlt, false},
        {kPause, 0, false},
        {kPause, kModAlt | kModCtrl, false},
        {kA, kModCtrl, false},
        {kQ, kModCtrl, false},
        {kZ, kModCtrl, false},
        {kEscape, kModCtrl, false},
        {kEnter, kModCtrl, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::is_interrupt_key(c.usage, c.mods), c.interrupt)
            << "usage " << c.usage << " modifiers " << c.mods;
    }
}

// Keys as a layout names them: the symbol the backend read for the key.
constexpr int32_t kNone = core::kSymbolNone, kOther = core::kSymbolOtherCharacter;

// Same as the helper above, but with the layout's symbol for the key, which can overrule what the
// usage alone would give.
std::vector<int> press(int usage, unsigned mods, int32_t symbol) {
    uint8_t out[2] = {0xEE, 0xEE};
    const int n = core::key_press_codes(usage, mods, out, symbol);
    return std::vector<int>(out, out + n);
}

TEST(KeyTable, EscAndCtrlLettersAreTheKeysTheLayoutNamesSo) {
    struct Case {
        const char* name;
        int usage;
        unsigned mods;
        int32_t symbol;
        std::vector<int> codes;
    };
    // The symbol decides for Esc and Ctrl+letter, ignoring case: 'j' and 'J' both give 10. A comma
    // on M's place gives nothing, while kOther falls back to the place, so usage 6 gives 3. Alt
    // goes by place: usage 6 gives 46 even when the layout names it 'j', C being third in the row
    // that starts at 44.
    const Case cases[] = {
        {"Esc on Caps Lock's place", kCapsLock, 0, 27, {27}},
        {"Esc with modifiers", kCapsLock, kModCtrl | kModAlt, 27, {27}},
        {"the Esc key made Caps Lock", kEscape, 0, kNone, {}},
        {"the Esc key as Esc", kEscape, 0, 27, {27}},
        {"Dvorak's c is on I", kI, kModCtrl, 'c', {3}},
        {"with Shift too", kI, kModCtrl | kModShift, 'c', {3}},
        {"Dvorak's j is on C", kC, kModCtrl, 'j', {10}},
        {"a layout's upper-case letter", kC, kModCtrl, 'J', {10}},
        {"AZERTY's m is on the semicolon", kSemicolon, kModCtrl, 'm', {13}},
        {"no letter on a letter's place", kM, kModCtrl, ',', {}},
        {"a letter of another script: the place's letter", kC, kModCtrl, kOther, {3}},
        {"Alt keeps the place's scan code", kC, kModAlt, 'j', {0, 46}},
        {"a plain layout letter is text", kI, 0, 'c', {}},
        {"keys without a character by place", kF1, kModCtrl, kNone, {0, 94}},
        {"arrows by place", kUp, 0, kNone, {0, 72}},
        {"Enter by place", kEnter, 0, kNone, {13}},
    };
    for (const Case& c : cases) EXPECT_EQ(press(c.usage, c.mods, c.symbol), c.codes) << c.name;
}

// The symbol works both ways: it makes a key elsewhere interrupt, and it stops the usual place
// from doing so. kOther is the exception, since a layout without Latin letters would otherwise
// have no Ctrl+C at all.
TEST(InterruptKeys, CtrlCIsTheKeyThatTypesCAndCtrlBreakThePauseKey) {
    const struct {
        const char* name;
        int usage;
        unsigned mods;
        int32_t symbol;
        bool interrupt;
    } cases[] = {
        {"Dvorak's c", kI, kModCtrl, 'c', true},
        {"Dvorak's j on C's place", kC, kModCtrl, 'j', false},
        {"another script's letter on C's place", kC, kModCtrl, kOther, true},
        {"with Alt", kI, kModCtrl | kModAlt, 'c', false},
        {"without Ctrl", kI, kModShift, 'c', false},
        {"Pause", kPause, kModCtrl, core::kSymbolPause, true},
        {"Pause elsewhere", kCapsLock, kModCtrl | kModShift, core::kSymbolPause, true},
        {"the Pause key made something else", kPause, kModCtrl, kNone, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::is_interrupt_key(c.usage, c.mods, c.symbol), c.interrupt) << c.name;
}

TEST(KeyQueue, KeepsOrderAcrossTheWrapAndDropsWholeKeystrokesWhenFull) {
    core::KeyQueue q{};
    std::vector<int> expected;
    // Push and pop past the end of the ring a few times.
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 50; ++i) {
            // The five rounds send 0 to 249, so no value repeats, and a lost, doubled or swapped
            // byte cannot hide behind an equal one.
            const uint8_t c = uint8_t(round * 50 + i);
            ASSERT_TRUE(core::key_queue_push(q, &c, 1));
        }
        std::vector<int> got = drain(q);
        ASSERT_EQ(got.size(), 50u);
        for (int i = 0; i < 50; ++i) ASSERT_EQ(got[i], (round * 50 + i) & 0xff);
    }
    const uint8_t one = 'x', two[2] = {0, 72};
    // This leaves one free place. A two-byte key must then be refused although its first byte
    // would fit, because a lone 0 would be read together with whatever code came next. The single
    // byte pushed afterwards shows that the refused push used up no room.
    for (int i = 0; i < core::kKeyQueueCapacity - 1; ++i) ASSERT_TRUE(core::key_queue_push(q, &one, 1));
    EXPECT_FALSE(core::key_queue_push(q, two, 2));  // would not fit whole: nothing of it goes in
    EXPECT_TRUE(core::key_queue_push(q, &one, 1));
    EXPECT_FALSE(core::key_queue_push(q, &one, 1));
    std::vector<int> got = drain(q);
    EXPECT_EQ(got, std::vector<int>(core::kKeyQueueCapacity, 'x'));
}

TEST(KeyDecoder, ExtendedKeysNeverTearWhenTheQueueFills) {
    core::KeyQueue q{};
    core::KeyDecoder d{};
    // Forty presses offer 80 codes. The size check below needs them to fill the queue, so a
    // capacity above 80 would call for more presses, and an odd one could not be filled by pairs.
    for (int i = 0; i < 40; ++i) core::decode_key_press(d, q, kUp, 0);
    core::decode_text_input(d, q, "z");  // dropped: the last press was a table key
    // A plain A has no table code, so it queues nothing but lets text through again. Without it
    // the next text would be dropped for the same reason as "z", and the full queue would not be
    // tested.
    core::decode_key_press(d, q, kA, 0);
    core::decode_text_input(d, q, "a");  // dropped: the queue is full
    std::vector<int> got = drain(q);
    ASSERT_EQ(got.size(), size_t(core::kKeyQueueCapacity));
    for (size_t i = 0; i < got.size(); i += 2) {
        EXPECT_EQ(got[i], 0);
        EXPECT_EQ(got[i + 1], 72);
    }
    // Once there is room, keys arrive again.
    core::decode_key_press(d, q, kEscape, 0);
    EXPECT_EQ(drain(q), std::vector<int>{27});
}

TEST(KeyDecoder, TextOfTableKeysIsDroppedAndOtherTextDecoded) {
    struct Step {
        int usage;  // a key press, or -1 for a text event
        unsigned mods;
        // Null in the steps that press a key, which do not pass it on.
        const char* text;
    };
    struct Case {
        const char* name;
        // Run in order against one decoder. A press that gave table codes swallows the text after
        // it, until a press without table codes comes.
        std::vector<Step> steps;
        std::vector<int> codes;
    };
    // The malformed string holds a byte that starts no sequence, a lead byte without its second
    // byte, an overlong form, a surrogate and a sequence cut off by the end. The letters between
    // them must survive, so decoding has to resume at the next good byte. The literal is split
    // because a hex escape would otherwise swallow a following a, b, c or d as another digit.
    const Case cases[] = {
        {"Alt+a sends the letter's text too", {{kA, kModAlt, nullptr}, {-1, 0, "a"}}, {0, 30}},
        {"a plain key after it types again",
         {{kA, kModAlt, nullptr},
          {-1, 0, "a"},
          {kLeftShift, kModShift, nullptr},
          {kA, kModShift, nullptr},
          {-1, 0, "A"}},
         {0, 30, 'A'}},
        {"key repeat",
         {{kA, kModAlt, nullptr}, {-1, 0, "a"}, {kA, kModAlt, nullptr}, {-1, 0, "a"}},
         {0, 30, 0, 30}},
        {"AltGr (right Alt) keeps its text", {{kQ, 0, nullptr}, {-1, 0, "@"}}, {'@'}},
        {"Enter", {{kEnter, 0, nullptr}}, {13}},
        {"several characters", {{-1, 0, "hi !~"}}, {'h', 'i', ' ', '!', '~'}},
        {"non-ASCII with a code page 437 code",
         {{-1, 0, "\xC3\xA9\xC3\x9F\xE2\x94\x80\xC2\xA0"}},
         {0x82, 0xE1, 0xC4, 0xFF}},
        {"characters without one are dropped", {{-1, 0, "\xE2\x82\xACx\xF0\x9F\x98\x80"}}, {'x'}},
        {"control characters in text are dropped", {{-1, 0, "\t\r\x7f\x1b"}}, {}},
        {"malformed UTF-8 is skipped",
         {{-1, 0,
           "\xFF"
           "a"
           "\xC3"
           "b"
           "\xC0\xAF"
           "c"
           "\xED\xA0\x80"
           "d"
           "\xE2\x94"}},
         {'a', 'b', 'c', 'd'}},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so that a table key at the end of one case cannot swallow the first
        // text of the next.
        core::KeyQueue q{};
        core::KeyDecoder d{};
        for (const Step& st : c.steps) {
            if (st.usage >= 0)
                core::decode_key_press(d, q, st.usage, st.mods);
            else
                core::decode_text_input(d, q, st.text);
        }
        EXPECT_EQ(drain(q), c.codes) << c.name;
    }
}

}  // namespace

namespace {

// The BIOS gives Alt+letter, F1..F10 and the grey keys as 0 and the key's own
// scan code: a scan code read back through its usage must come out as itself.
TEST(ScanCodes, KeysTheBiosNamesByScanCodeComeBackAsThatCode) {
    struct Case {
        int scan_code;
        bool extended;
        unsigned mods;
    };
    std::vector<Case> cases;
    for (int s = 0x10; s <= 0x19; ++s) cases.push_back({s, false, kModAlt});  // Q..P
    for (int s = 0x1E; s <= 0x26; ++s) cases.push_back({s, false, kModAlt});  // A..L
    for (int s = 0x2C; s <= 0x32; ++s) cases.push_back({s, false, kModAlt});  // Z..M
    for (int s = 0x3B; s <= 0x44; ++s) cases.push_back({s, false, 0});        // F1..F10
    // 0x4A, 0x4C and 0x4E lie in the same range but are left out of the list. The extended flag is
    // needed here: plain 0x48 is keypad 8, extended 0x48 is Up.
    for (int s : {0x47, 0x48, 0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53}) cases.push_back({s, true, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.scan_code << (c.extended ? " extended" : ""));
        // Both conversions run in a row: scan code 0x10 becomes usage 20, and that with Alt gives
        // 0 and 16 again. A mistake in either table breaks the round trip.
        EXPECT_EQ(press(core::usage_from_scan_code(c.scan_code, c.extended), c.mods),
                  (std::vector<int>{0, c.scan_code}));
    }
}

TEST(ScanCodes, KeysWithACodeOfTheirOwnAndTheOnesThatShareAScanCode) {
    struct Case {
        int scan_code;
        bool extended;
        int usage;
    };
    // The flag separates keys that share a number, such as Enter and keypad Enter on 0x1C. Codes
    // with no key, the negative one included, give usage 0.
    const Case cases[] = {
        {0x01, false, kEscape},
        {0x1C, false, kEnter},
        {0x1C, true, kKeypadEnter},
        {0x0E, false, kBackspace},
        {0x0F, false, kTab},
        {0x39, false, kSpace},
        {0x02, false, k1},
        {0x0B, false, k0},
        {0x27, false, kSemicolon},
        {0x3A, false, kCapsLock},
        {0x2A, false, kLeftShift},
        {0x57, false, kF11},
        {0x58, false, kF12},
        {0x46, true, kPause},
        {0x48, false, 0x60},  // keypad 8 beside Up
        {0x1D, false, 0xE0},
        {0x1D, true, 0xE4},  // left and right Ctrl
        {0x00, false, 0},
        {0x59, false, 0},
        {0x7F, true, 0},
        {-1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.scan_code << (c.extended ? " extended" : ""));
        EXPECT_EQ(core::usage_from_scan_code(c.scan_code, c.extended), c.usage);
    }
}

}  // namespace
