// The window: opened at the largest whole multiple of 640 x 480 that fits the
// monitor's work area with its frame, centred; the picture 4:3 with black
// borders in a DIB section of the client area's size, written by the core's
// presenter and copied to the window a changed rectangle at a time; nothing
// drawn while minimised, everything again on WM_PAINT. Alt+Enter makes it
// borderless over its monitor and back; only then the display is kept awake
// and the pointer hidden while it rests.
#include "core/placement.h"
#include "input.h"
#include "services/services.h"
#include "win32/win32_backend.h"
#include "win32/win32_surface.h"

namespace win32_backend {

HWND g_window = nullptr;

namespace {

constexpr wchar_t kClassName[] = L"KAVORT";
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD kFullscreenStyle = WS_POPUP;
// How long the pointer rests in full screen before it is hidden.
constexpr int64_t kPointerRestNs = 2'500'000'000;

Surface g_surface;

bool g_fullscreen = false;
WINDOWPLACEMENT g_windowed_place{};
int64_t g_pointer_hide_ns = kNever;
bool g_pointer_hidden = false;
LPARAM g_pointer_at = -1;  // where the last pointer move was, to drop repeats

// The frame around a client area in this style at the window's DPI.
core::Frame frame_of(DWORD style, UINT dpi) {
    RECT r{0, 0, 0, 0};
    AdjustWindowRectExForDpi(&r, style, FALSE, 0, dpi);
    return {static_cast<int>(-r.left), static_cast<int>(r.right), static_cast<int>(-r.top),
            static_cast<int>(r.bottom)};
}

UINT monitor_dpi(HMONITOR monitor) {
    // The desktop's DPI stands for a monitor's where Windows does not tell it.
    UINT dpi = 0;
    using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    static const auto get_dpi = reinterpret_cast<GetDpiForMonitorFn>(
        reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"shcore.dll"), "GetDpiForMonitor")));
    UINT dpi_y = 0;
    if (get_dpi == nullptr || get_dpi(monitor, 0, &dpi, &dpi_y) != S_OK || dpi == 0) dpi = GetDpiForSystem();
    return dpi;
}

// The window's rectangle with its frame, by the shared size rule, on the
// monitor that holds the desktop's origin (the primary one).
RECT first_place() {
    HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(monitor, &info);
    const RECT& work = info.rcWork;
    const core::Frame frame = frame_of(kWindowStyle, monitor_dpi(monitor));
    const core::Rectangle client =
        core::place_window({work.left, work.top, work.right - work.left, work.bottom - work.top}, frame);
    return RECT{client.x, client.y, client.x + frame.left + client.width + frame.right,
                client.y + frame.top + client.height + frame.bottom};
}

void set_pointer_hidden(bool hidden) {
    if (hidden == g_pointer_hidden) return;
    g_pointer_hidden = hidden;
    SetCursor(hidden ? nullptr : LoadCursorW(nullptr, IDC_ARROW));
}

void toggle_fullscreen() {
    if (!g_fullscreen) {
        g_windowed_place.length = sizeof g_windowed_place;
        GetWindowPlacement(g_window, &g_windowed_place);
        MONITORINFO info{};
        info.cbSize = sizeof info;
        GetMonitorInfoW(MonitorFromWindow(g_window, MONITOR_DEFAULTTONEAREST), &info);
        const RECT& m = info.rcMonitor;
        g_fullscreen = true;
        SetWindowLongPtrW(g_window, GWL_STYLE, kFullscreenStyle | WS_VISIBLE);
        SetWindowPos(g_window, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top,
                     SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
        SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
        g_pointer_hide_ns = elapsed_ns() + kPointerRestNs;
    } else {
        g_fullscreen = false;
        SetWindowLongPtrW(g_window, GWL_STYLE, kWindowStyle | WS_VISIBLE);
        SetWindowPlacement(g_window, &g_windowed_place);
        SetWindowPos(g_window, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER);
        SetThreadExecutionState(ES_CONTINUOUS);
        g_pointer_hide_ns = kNever;
        set_pointer_hidden(false);
    }
    InvalidateRect(g_window, nullptr, FALSE);
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // Alt+Enter is the window's: neither the key nor its text reaches the queue.
            if (wparam == VK_RETURN && (HIWORD(lparam) & KF_ALTDOWN) != 0) {
                if ((HIWORD(lparam) & KF_REPEAT) == 0) toggle_fullscreen();
                return 0;
            }
            if (message == WM_SYSKEYDOWN && wparam == VK_F4) break;  // closes the window
            key_message(message, wparam, lparam);
            return 0;
        case WM_CHAR:
        case WM_SYSCHAR:
            if (wparam == '\r' && message == WM_SYSCHAR) return 0;  // Alt+Enter's
            key_message(message, wparam, lparam);
            return 0;
        case WM_SYSKEYUP:
        case WM_KEYUP:
            if (wparam == VK_MENU || wparam == VK_F10) return 0;  // no menu to open
            break;
        case WM_SYSCOMMAND:
            if ((wparam & 0xFFF0) == SC_KEYMENU) return 0;
            break;
        case WM_MOUSEMOVE:
            if (lparam != g_pointer_at) {
                g_pointer_at = lparam;
                set_pointer_hidden(false);
                if (g_fullscreen) g_pointer_hide_ns = elapsed_ns() + kPointerRestNs;
            }
            break;
        case WM_SETCURSOR:
            if (LOWORD(lparam) == HTCLIENT) {
                SetCursor(g_pointer_hidden ? nullptr : LoadCursorW(nullptr, IDC_ARROW));
                return TRUE;
            }
            break;
        case WM_GETMINMAXINFO: {
            const core::Frame f =
                frame_of(static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), GetDpiForWindow(window));
            auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
            limits->ptMinTrackSize.x = core::kMinimumWindowWidth + f.left + f.right;
            limits->ptMinTrackSize.y = core::kMinimumWindowHeight + f.top + f.bottom;
            return 0;
        }
        case WM_DPICHANGED: {
            const RECT* r = reinterpret_cast<const RECT*>(lparam);
            SetWindowPos(window, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_SIZE:
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the picture and its borders cover every pixel
        case WM_PAINT:
            surface_paint(g_surface, window);
            return 0;
        case WM_CLOSE:
            exit_program(0);
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ENDSESSION:
            if (wparam) exit_program(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

bool register_class(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = window_procedure;
    wc.hInstance = instance;
    // The program's icon (resource 1), at the sizes the desktop asks for.
    wc.hIcon =
        static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                      GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                               LR_DEFAULTCOLOR));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void report_failure(const char* what) {
    char line[160];
    wsprintfA(line, "kavort: cannot open a window: %s failed (error %lu)\n", what, GetLastError());
    write_standard_error(line);
}

}  // namespace

void video_after_events() {
    if (g_window == nullptr) return;
    if (g_fullscreen && !g_pointer_hidden && elapsed_ns() >= g_pointer_hide_ns) {
        set_pointer_hidden(true);
        g_pointer_hide_ns = kNever;
    }
    surface_present(g_surface, g_window);
}

int64_t video_deadline() {
    if (g_window == nullptr) return kNever;
    return g_fullscreen && !g_pointer_hidden ? g_pointer_hide_ns : kNever;
}

}  // namespace win32_backend

namespace backend {

using namespace win32_backend;

bool video_open() {
    if (g_window != nullptr) return true;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!register_class(instance)) {
        report_failure("RegisterClassEx");
        return false;
    }
    const RECT place = first_place();
    g_window = CreateWindowExW(0, kClassName, L"KAVORT", kWindowStyle, place.left, place.top,
                               place.right - place.left, place.bottom - place.top, nullptr, nullptr, instance,
                               nullptr);
    if (g_window == nullptr) {
        report_failure("CreateWindowEx");
        return false;
    }
    surface_reset(g_surface);
    ShowWindow(g_window, SW_SHOWNORMAL);
    SetForegroundWindow(g_window);
    return true;
}

void video_close() {
    if (g_window == nullptr) return;
    if (g_fullscreen) SetThreadExecutionState(ES_CONTINUOUS);
    g_fullscreen = false;
    g_pointer_hidden = false;
    g_pointer_hide_ns = kNever;
    HWND window = g_window;
    g_window = nullptr;
    surface_free(g_surface);
    DestroyWindow(window);
}

bool video_active() { return g_window != nullptr; }

void video_redraw_needed() { surface_reset(g_surface); }

}  // namespace backend
