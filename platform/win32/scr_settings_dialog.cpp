// The settings kept in the registry, and the dialog that edits them.
#include <windows.h>

#include <string>
#include <vector>

#include "win32/scr_backend.h"
#include "win32/scr_settings.h"

namespace scr {
namespace {

// A value that is missing or of another type than REG_DWORD gives nullopt, which later becomes the
// option's default.
std::optional<uint32_t> read_value(HKEY key, const wchar_t* name) {
    DWORD value = 0, size = sizeof value;
    if (RegGetValueW(key, nullptr, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

StoredValues read_values() {
    StoredValues v;
    HKEY key;
    // Before the first save there may be no key: all four values stay empty and the options come
    // out as the defaults.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return v;
    v.tail = read_value(key, kTailValue);
    v.speed = read_value(key, kSpeedValue);
    v.mirror = read_value(key, kMirrorValue);
    v.vary_seconds = read_value(key, kVaryValue);
    RegCloseKey(key);
    return v;
}

bool write_values(const StoredValues& v) {
    HKEY key;
    // Opens the key, or creates it when it is not there yet.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        return false;
    }
    bool ok = true;
    const std::pair<const wchar_t*, std::optional<uint32_t>> entries[] = {
        {kTailValue, v.tail}, {kSpeedValue, v.speed}, {kMirrorValue, v.mirror}, {kVaryValue, v.vary_seconds}};
    for (const auto& [name, value] : entries) {
        const DWORD d = value.value_or(0);
        // After the first failure the && skips the remaining writes; values written before it stay
        // in the registry.
        ok = ok && RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&d), sizeof d) ==
                       ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return ok;
}

void add_choice(HWND dialog, int control, const std::wstring& text) {
    SendDlgItemMessageW(dialog, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// The position of value in the list, for CB_SETCURSEL. A value that is not listed selects the
// first choice.
int index_of(const std::vector<int>& values, int value) {
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] == value) return static_cast<int>(i);
    }
    return 0;
}

// The position of the selected choice; CB_ERR, which means no selection, counts as the first.
int chosen(HWND dialog, int control) {
    const LRESULT i = SendDlgItemMessageW(dialog, control, CB_GETCURSEL, 0, 0);
    return i == CB_ERR ? 0 : static_cast<int>(i);
}

// The choices as the X saver's settings panel words them.
void fill(HWND dialog, const saver::Options& o) {
    // The lists are added in the order index_of searches them, and read_dialog builds them again
    // to look up the position. With choices 10, 20 and 40, position 1 would stand for 20 in both
    // directions.
    const std::vector<int> tails = accepted_tails(), speeds = accepted_speeds();
    for (int t : tails) add_choice(dialog, kTailChoice, L"Ribbon of " + std::to_wstring(t) + L" lines");
    for (int s : speeds) add_choice(dialog, kSpeedChoice, L"Speeds up to " + std::to_wstring(s));
    for (const wchar_t* m :
         {L"No mirror image", L"Mirrored left to right", L"Mirrored top to bottom", L"Mirrored both ways"}) {
        add_choice(dialog, kMirrorChoice, m);
    }
    SendDlgItemMessageW(dialog, kTailChoice, CB_SETCURSEL, static_cast<WPARAM>(index_of(tails, o.tail)), 0);
    SendDlgItemMessageW(dialog, kSpeedChoice, CB_SETCURSEL, static_cast<WPARAM>(index_of(speeds, o.speed)),
                        0);
    // The mirror has no list of values: its number is itself the position, so the four texts above
    // must keep the order none, left-right, top-bottom, both.
    SendDlgItemMessageW(dialog, kMirrorChoice, CB_SETCURSEL, static_cast<WPARAM>(o.mirror), 0);
    SetDlgItemInt(dialog, kVaryEntry, static_cast<UINT>(o.vary_seconds), FALSE);
}

saver::Options read_dialog(HWND dialog) {
    const std::vector<int> tails = accepted_tails(), speeds = accepted_speeds();
    StoredValues v;
    v.tail = static_cast<uint32_t>(tails[static_cast<size_t>(chosen(dialog, kTailChoice)) % tails.size()]);
    v.speed =
        static_cast<uint32_t>(speeds[static_cast<size_t>(chosen(dialog, kSpeedChoice)) % speeds.size()]);
    v.mirror = static_cast<uint32_t>(chosen(dialog, kMirrorChoice));
    BOOL number = FALSE;
    // number stays FALSE when the entry is empty or not an unsigned number; vary_seconds is then
    // left unset and takes its default.
    const UINT vary = GetDlgItemInt(dialog, kVaryEntry, &number, FALSE);
    if (number) v.vary_seconds = vary;
    // What the saver would make of it: a number out of range is its default.
    return options_from_values(v);
}

INT_PTR CALLBACK dialog_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            // Reads the registry afresh, so the dialog opens on what was last saved.
            fill(dialog, load_options());
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wparam) == IDOK) {
                // The choices pass through the options before they are stored, so an entry out of
                // range is saved as its default and not as typed.
                write_values(values_from_options(read_dialog(dialog)));
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(wparam) == IDCANCEL) {
                // Nothing has been written up to here, so Cancel leaves the registry as it was.
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            break;
        default:
            break;
    }
    // FALSE leaves the message to the dialog manager's own handling.
    return FALSE;
}

}  // namespace

saver::Options load_options() { return options_from_values(read_values()); }

int run_settings_dialog(HWND owner) {
    // The handle comes from the command line and its window may be gone by now; the dialog then
    // opens without an owner.
    if (owner != nullptr && !IsWindow(owner)) owner = nullptr;
    const INT_PTR r = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kSettingsDialog), owner,
                                      dialog_procedure, 0);
    // OK and Cancel both give status 0; only -1, a dialog that could not be shown, gives 1.
    return r == -1 ? 1 : 0;
}

}  // namespace scr
