// A small Windows program the screen saver's tests run under wine: it plays
// the part of the Screen Saver settings, which shows a saver's preview in a
// window of its own and opens its settings dialog.
//
//   scr_host preview SCR colon|space   /p:HWND or /p HWND in a host window:
//                                      a child of the host's size that follows
//                                      it and ends when it goes
//   scr_host settings SCR T S M V      /c, then the dialog's choices set to
//                                      these indexes (T, S, M) and seconds
//                                      (V), OK; prints the registry's values
// Prints what it saw; exits 0 when all went as it should, 1 otherwise.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Each wait gets this whole budget for itself, so a run can last several times as long: preview
// makes up to four waits in a row, 240 seconds at worst, and settings two.
constexpr DWORD kTimeoutMs = 60000;

// The path is quoted on the command line, so one with spaces still arrives as a single argument. A
// failed start ends this program with status 1, so callers always get a running process. Its
// handle stays open, which lets them wait on it and read its exit code after it has ended.
PROCESS_INFORMATION start(const std::string& scr, const std::string& args) {
    std::string line = "\"" + scr + "\" " + args;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(scr.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::printf("cannot start %s (error %lu)\n", line.c_str(), GetLastError());
        std::exit(1);
    }
    return process;
}

// Handles the host's messages for up to `ms`, or until `done` says so.
template <typename Done>
bool pump_until(Done done, DWORD ms) {
    // The condition is tested before the clock, so one that already holds succeeds even with no
    // time left.
    const ULONGLONG until = GetTickCount64() + ms;
    while (!done()) {
        if (GetTickCount64() >= until) return false;
        // With no handles to wait on, this returns on a message or after 20 ms. The short limit
        // matters because a process ending or another process's window changing size need not send
        // the host anything. Dispatching in between matters too: the saver's child window sends
        // messages to its parent, and the saver would block if the host did not take them.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    }
    return true;
}

struct ChildSearch {
    DWORD process_id;
    HWND found;
};

// The host's child window that belongs to the saver's process.
HWND saver_child(HWND host, DWORD process_id) {
    ChildSearch search{process_id, nullptr};
    // The callback captures nothing, so it can be passed as a plain function pointer; the search
    // travels through the LPARAM instead. Returning FALSE stops at the first match, and found
    // stays null when there is none.
    EnumChildWindows(
        host,
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<ChildSearch*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner != s->process_id) return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

SIZE client_size(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return {r.right - r.left, r.bottom - r.top};
}

// Width and height are those of the client area. AdjustWindowRect moves left and top below zero to
// make room for the frame, so the differences give the outer size. The style must be the one the
// host was created with.
void set_client_size(HWND window, int width, int height) {
    RECT r{0, 0, width, height};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    SetWindowPos(window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
}

int preview(const std::string& scr, const std::string& form) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "scr_host";
    RegisterClassA(&wc);
    HWND host = CreateWindowA("scr_host", "preview host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 100, 100,
                              nullptr, nullptr, wc.hInstance, nullptr);
    // Done before the saver starts, so the handle it gets belongs to a window that already has its
    // 320x240 client area.
    set_client_size(host, 320, 240);
    // The handle is passed in decimal: 0x1002A becomes "/p:65578" or "/p 65578".
    const std::string handle = std::to_string(reinterpret_cast<uintptr_t>(host));
    const PROCESS_INFORMATION saver = start(scr, form == "colon" ? "/p:" + handle : "/p " + handle);

    HWND child = nullptr;
    if (!pump_until([&] { return (child = saver_child(host, saver.dwProcessId)) != nullptr; }, kTimeoutMs)) {
        std::printf("no child window of the saver in the host\n");
        return 1;
    }
    // Size mismatches are counted rather than returned, so the later steps still run and print
    // what they see.
    int failures = 0;
    const auto same_size = [&] {
        const SIZE a = client_size(host), b = client_size(child);
        return a.cx == b.cx && a.cy == b.cy;
    };
    const SIZE first = client_size(child);
    std::printf("child %ldx%ld\n", first.cx, first.cy);
    if (!pump_until(same_size, kTimeoutMs)) {
        std::printf("the child is not the host's size\n");
        ++failures;
    }
    // The host has its new size when this returns, so same_size is false until the child has
    // followed.
    set_client_size(host, 400, 300);
    if (pump_until(same_size, kTimeoutMs)) {
        const SIZE now = client_size(child);
        std::printf("followed %ldx%ld\n", now.cx, now.cy);
    } else {
        std::printf("the child did not follow the host to 400x300\n");
        ++failures;
    }
    // Destroying the host destroys its child windows too; the saver is then expected to end by
    // itself.
    DestroyWindow(host);
    if (!pump_until([&] { return WaitForSingleObject(saver.hProcess, 0) == WAIT_OBJECT_0; }, kTimeoutMs)) {
        std::printf("the saver still runs after its window went\n");
        TerminateProcess(saver.hProcess, 2);
        return 1;
    }
    DWORD status = 0;
    GetExitCodeProcess(saver.hProcess, &status);
    std::printf("ended %lu\n", status);
    return failures == 0 && status == 0 ? 0 : 1;
}

struct DialogSearch {
    DWORD process_id;
    HWND found;
};

HWND saver_dialog(DWORD process_id) {
    DialogSearch search{process_id, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<DialogSearch*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            char name[16] = {};
            GetClassNameA(window, name, sizeof name);
            // "#32770" is the system's class for dialog boxes. A longer class name is cut to 15
            // characters and still cannot match. Hidden windows are passed over until the dialog
            // is shown.
            if (owner != s->process_id || std::string(name) != "#32770" || !IsWindowVisible(window))
                return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

int settings(const std::string& scr, int tail, int speed, int mirror, const char* vary) {
    const PROCESS_INFORMATION saver = start(scr, "/c");
    HWND dialog = nullptr;
    if (!pump_until([&] { return (dialog = saver_dialog(saver.dwProcessId)) != nullptr; }, kTimeoutMs)) {
        std::printf("no settings dialog\n");
        return 1;
    }
    // CB_SETCURSEL sends the dialog no selection notice, so the choices count only if it reads the
    // boxes itself, for instance on OK.
    SendDlgItemMessageA(dialog, 101, CB_SETCURSEL, static_cast<WPARAM>(tail), 0);
    SendDlgItemMessageA(dialog, 102, CB_SETCURSEL, static_cast<WPARAM>(speed), 0);
    SendDlgItemMessageA(dialog, 103, CB_SETCURSEL, static_cast<WPARAM>(mirror), 0);
    SetDlgItemTextA(dialog, 104, vary);
    // Posted, not sent, so this returns at once and the wait below limits how long the dialog may
    // take.
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    if (WaitForSingleObject(saver.hProcess, kTimeoutMs) != WAIT_OBJECT_0) {
        std::printf("the dialog did not end on OK\n");
        TerminateProcess(saver.hProcess, 2);
        return 1;
    }
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\KAVORT\\Screen saver", 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        std::printf("no settings in the registry\n");
        return 1;
    }
    // Read only after the saver has ended, so these are the values it left behind. One of another
    // type than DWORD also prints as missing, and the exit status stays 0 either way: the printed
    // lines carry the result.
    for (const char* name : {"Tail", "Speed", "Mirror", "Vary seconds"}) {
        DWORD value = 0, size = sizeof value;
        if (RegGetValueA(key, nullptr, name, RRF_RT_REG_DWORD, nullptr, &value, &size) == ERROR_SUCCESS) {
            std::printf("%s=%lu\n", name, value);
        } else {
            std::printf("%s missing\n", name);
        }
    }
    RegCloseKey(key);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    // Stays 2 when the arguments fit neither command.
    int status = 2;
    if (command == "preview" && argc == 4) {
        status = preview(argv[2], argv[3]);
    } else if (command == "settings" && argc == 7) {
        status = settings(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), argv[6]);
    } else {
        std::printf("usage: scr_host preview SCR colon|space | settings SCR TAIL SPEED MIRROR VARY\n");
    }
    std::fflush(stdout);
    return status;
}
