// The screen saver's output: full screen on one monitor, topmost, the pointer
// hidden, ending on a key, a click or a pointer move of more than a few
// pixels (/s); or a child of the window it is given, its size, following it
// and ending with it (/p). The attract mode gives the key commands. Its
// standard streams are the X saver's (saver_streams.cpp): none.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/clock.h"
#include "input.h"
#include "saver/saver_attract.h"
#include "services/services.h"
#include "win32/scr_backend.h"
#include "win32/win32_backend.h"
#include "win32/win32_surface.h"

namespace win32_backend {

HWND g_window = nullptr;

}  // namespace win32_backend

namespace {

using win32_backend::g_window;

constexpr wchar_t kClassName[] = L"KAVORT screen saver";
// A pointer move the saver overlooks: a desk's tremor, an optical mouse's jitter.
constexpr int kPointerSlack = 4;
// For its first second the saver takes where the pointer is, not how far it
// went: starting the saver can move it (a window appearing under it, a
// driver placing it), and a saver that ends as it starts shows nothing.
constexpr int64_t kPointerSettleNs = core::kNsPerSecond;

scr::Command g_command;
saver::Attract g_attract{0, 0, INT64_MAX};
win32_backend::Surface g_surface;
HWND g_parent = nullptr;       // /p's window
bool g_pointer_seen = false;   // the first WM_MOUSEMOVE, which Windows sends at the start
POINT g_pointer_origin{0, 0};  // where the pointer was then, or last in the first second
int64_t g_pointer_settled_ns = 0;
// /s on several monitors: the processes of the other monitors, which end
// with this one (a job that kills them when closed) and end it when they end.
HANDLE g_job = nullptr;
std::vector<HANDLE> g_monitor_processes;

bool full_screen() { return g_command.mode == scr::Mode::kFullScreen; }

void end_on_input() {
    if (full_screen()) exit_program(0);
}

LRESULT CALLBACK saver_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_XBUTTONDOWN:
            end_on_input();
            break;
        case WM_MOUSEMOVE: {
            if (!full_screen()) break;
            POINT at;
            GetCursorPos(&at);
            if (!g_pointer_seen || backend::elapsed_ns() < g_pointer_settled_ns) {
                g_pointer_seen = true;
                g_pointer_origin = at;
            } else if (std::abs(at.x - g_pointer_origin.x) > kPointerSlack ||
                       std::abs(at.y - g_pointer_origin.y) > kPointerSlack) {
                exit_program(0);
            }
            break;
        }
        case WM_SETCURSOR:
            if (full_screen()) {
                SetCursor(nullptr);
                return TRUE;
            }
            break;
        case WM_SYSCOMMAND:
            // No second screen saver over this one, no menu.
            if ((wparam & 0xFFF0) == SC_SCREENSAVE || (wparam & 0xFFF0) == SC_KEYMENU) return 0;
            break;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            win32_backend::surface_paint(g_surface, window);
            return 0;
        case WM_CLOSE:
            exit_program(0);
        case WM_DESTROY:
            // The preview's window goes with its parent.
            if (window == g_window) exit_program(0);
            break;
        default:
            break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

std::vector<RECT> monitors() {
    std::vector<RECT> found;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT, LPARAM list) -> BOOL {
            MONITORINFO info{};
            info.cbSize = sizeof info;
            if (GetMonitorInfoW(monitor, &info))
                reinterpret_cast<std::vector<RECT>*>(list)->push_back(info.rcMonitor);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    // The primary monitor first: it holds the desktop's origin.
    std::stable_partition(found.begin(), found.end(), [](const RECT& r) {
        return r.left <= 0 && r.top <= 0 && r.right > 0 && r.bottom > 0;
    });
    return found;
}

// The first /s process starts one more for each further monitor.
void start_monitor_processes(int count) {
    g_job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (g_job != nullptr)
        SetInformationJobObject(g_job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    for (int i = 1; i < count; ++i) {
        std::wstring line = L"\"" + std::wstring(program) + L"\"";
        for (const std::string& arg : scr::monitor_args(i))
            line += L" " + std::wstring(arg.begin(), arg.end());
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process)) {
            continue;
        }
        if (g_job != nullptr) AssignProcessToJobObject(g_job, process.hProcess);
        CloseHandle(process.hThread);
        g_monitor_processes.push_back(process.hProcess);
    }
}

HWND open_full_screen(HINSTANCE instance) {
    const std::vector<RECT> all = monitors();
    if (g_command.monitor >= static_cast<int>(all.size())) return nullptr;
    if (g_command.monitor == 0) start_monitor_processes(static_cast<int>(all.size()));
    const RECT& m = all[static_cast<size_t>(g_command.monitor)];
    HWND window =
        CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClassName, L"KAVORT", WS_POPUP, m.left, m.top,
                        m.right - m.left, m.bottom - m.top, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return nullptr;
    ShowCursor(FALSE);
    // The display stays on while the saver shows.
    SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED);
    ShowWindow(window, SW_SHOW);
    g_pointer_settled_ns = backend::elapsed_ns() + kPointerSettleNs;
    SetForegroundWindow(window);
    return window;
}

HWND open_preview(HINSTANCE instance) {
    g_parent = reinterpret_cast<HWND>(static_cast<uintptr_t>(g_command.window));
    RECT client;
    if (!IsWindow(g_parent) || !GetClientRect(g_parent, &client)) return nullptr;
    return CreateWindowExW(0, kClassName, L"KAVORT", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom,
                           g_parent, nullptr, instance, nullptr);
}

// The preview follows its window's size and ends when it goes.
void follow_parent() {
    if (g_parent == nullptr || g_window == nullptr) return;
    RECT parent, own;
    if (!IsWindow(g_parent) || !GetClientRect(g_parent, &parent)) exit_program(0);
    GetClientRect(g_window, &own);
    if (parent.right != own.right || parent.bottom != own.bottom) {
        MoveWindow(g_window, 0, 0, parent.right, parent.bottom, TRUE);
    }
}

// A monitor's process ended (its monitor saw input): the whole saver ends.
void end_with_monitors() {
    for (HANDLE process : g_monitor_processes) {
        if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) exit_program(0);
    }
}

}  // namespace

namespace scr {

uint64_t run_entropy() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<uint64_t>(now.QuadPart) ^ static_cast<uint64_t>(GetCurrentProcessId()) << 32 ^
           static_cast<uint64_t>(GetTickCount64()) << 16;
}

void configure(const Command& command, const saver::Options& options, uint64_t attract_seed) {
    g_command = command;
    const int64_t mean_ns = static_cast<int64_t>(options.vary_seconds * 1e9);
    saver::attract_start(g_attract, attract_seed, mean_ns, backend::elapsed_ns());
}

}  // namespace scr

namespace backend {

bool video_open() {
    if (g_window != nullptr) return true;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = saver_procedure;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    if (RegisterClassExW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    g_window = full_screen() ? open_full_screen(instance) : open_preview(instance);
    win32_backend::surface_reset(g_surface);
    return g_window != nullptr;
}

void video_close() {
    if (g_window == nullptr) return;
    HWND window = g_window;
    g_window = nullptr;
    win32_backend::surface_free(g_surface);
    DestroyWindow(window);
    if (full_screen()) SetThreadExecutionState(ES_CONTINUOUS);
}

bool video_active() { return g_window != nullptr; }

void video_redraw_needed() { win32_backend::surface_reset(g_surface); }

void pump_events() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) exit_program(0);
        DispatchMessageW(&message);
    }
    follow_parent();
    end_with_monitors();
    uint8_t code;
    while (saver::attract_due(g_attract, elapsed_ns(), &code))
        core::key_queue_push(services::g_keys, &code, 1);
    if (g_window != nullptr) win32_backend::surface_present(g_surface, g_window);
}

void wait_until(int64_t deadline_ns) {
    win32_backend::wait_for_messages(std::min(deadline_ns, saver::attract_deadline(g_attract)));
    pump_events();
}

}  // namespace backend
