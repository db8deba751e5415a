// Keystrokes: a key press by its scan code (the key's place, as the PC's key
// table wants it) and what the layout calls the key, its characters from
// WM_CHAR (dead keys composed by TranslateMessage), both through the core's
// decoder. Ctrl+C and Ctrl+Break end the program at once.
#include "core/keyboard.h"
#include "input.h"
#include "services/services.h"
#include "win32/win32_backend.h"

namespace win32_backend {
namespace {

core::KeyDecoder g_decoder{};
wchar_t g_high_surrogate = 0;  // the first half of a character beyond the BMP

bool held(int virtual_key) { return (GetKeyState(virtual_key) & 0x8000) != 0; }

// AltGr is reported as left Ctrl with right Alt: that Ctrl is no Ctrl.
unsigned modifiers_held() {
    unsigned modifiers = 0;
    if (held(VK_SHIFT)) modifiers |= core::kModShift;
    if (held(VK_RCONTROL) || (held(VK_LCONTROL) && !held(VK_RMENU))) modifiers |= core::kModCtrl;
    if (held(VK_LMENU)) modifiers |= core::kModAlt;  // right Alt is AltGr
    return modifiers;
}

// What the layout calls the key: the character it types with no modifier.
int32_t layout_symbol(WPARAM virtual_key) {
    if (virtual_key == VK_ESCAPE) return 27;
    if (virtual_key == VK_PAUSE || virtual_key == VK_CANCEL) return core::kSymbolPause;
    const UINT mapped = MapVirtualKeyW(static_cast<UINT>(virtual_key), MAPVK_VK_TO_CHAR);
    if ((mapped & 0x80000000u) != 0) return core::kSymbolNone;  // a dead key
    const UINT c = mapped & 0xFFFF;
    if (c >= 'A' && c <= 'Z') return static_cast<int32_t>(c - 'A' + 'a');  // letters come as capitals
    if (c >= ' ' && c < 127) return static_cast<int32_t>(c);
    if (c < ' ' || c == 127) return core::kSymbolNone;
    return core::kSymbolOtherCharacter;
}

// The key's USB usage. Windows reports Pause as NumLock's scan code without
// the prefix, NumLock with it, and Ctrl+Break as the extended 0x46.
int key_usage(WPARAM virtual_key, LPARAM lparam) {
    const int scan_code = (lparam >> 16) & 0xFF;
    const bool extended = (lparam & (1 << 24)) != 0;
    if (virtual_key == VK_PAUSE || virtual_key == VK_CANCEL) return core::usage_from_scan_code(0x46, true);
    if (virtual_key == VK_NUMLOCK) return core::usage_from_scan_code(0x45, false);
    return core::usage_from_scan_code(scan_code, extended);
}

void text_input(wchar_t unit) {
    wchar_t units[2] = {unit, 0};
    int count = 1;
    if (unit >= 0xD800 && unit < 0xDC00) {
        g_high_surrogate = unit;
        return;
    }
    if (unit >= 0xDC00 && unit < 0xE000) {
        if (g_high_surrogate == 0) return;
        units[0] = g_high_surrogate;
        units[1] = unit;
        count = 2;
    }
    g_high_surrogate = 0;
    char utf8[8];
    const int length = WideCharToMultiByte(CP_UTF8, 0, units, count, utf8, sizeof utf8 - 1, nullptr, nullptr);
    if (length <= 0) return;
    utf8[length] = '\0';
    core::decode_text_input(g_decoder, services::g_keys, utf8);
}

}  // namespace

void key_message(UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_CHAR || message == WM_SYSCHAR) {
        text_input(static_cast<wchar_t>(wparam));
        return;
    }
    const int usage = key_usage(wparam, lparam);
    const unsigned modifiers = modifiers_held();
    const int32_t symbol = layout_symbol(wparam);
    if (core::is_interrupt_key(usage, modifiers, symbol)) exit_program(0);
    core::decode_key_press(g_decoder, services::g_keys, usage, modifiers, symbol);
}

}  // namespace win32_backend
