// The standard streams. A GUI program has none of its own; started with them
// redirected (a file, a pipe) it has their handles, and uses them as the
// Linux program does: text to standard output, standard input read as a
// stream. A pipe cannot be waited on together with the window's messages, so
// a thread of its own reads standard input and hands over what it read.
#include <algorithm>
#include <cstring>

#include "win32/win32_backend.h"

namespace {

// How often the window is looked after while standard input has nothing to give.
constexpr int64_t kStdinPollNs = 10'000'000;

bool is_stream(HANDLE handle) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
    const DWORD type = GetFileType(handle);
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

void write_all(HANDLE handle, const char* text, size_t length) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
    while (length > 0) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(length, 1 << 20));
        // A reader that went away only makes the write fail.
        if (!WriteFile(handle, text, chunk, &written, nullptr) || written == 0) return;
        text += written;
        length -= written;
    }
}

// The reader thread's hand-over: it fills `bytes`, signals `ready` and waits
// for `taken` before it reads again.
struct Reader {
    HANDLE ready = nullptr, taken = nullptr;
    uint8_t bytes[4096];
    int64_t count = 0;  // bytes read, 0 at the end, negative on an error
    int64_t used = 0;   // bytes of them handed on
};
Reader g_reader;

DWORD WINAPI read_standard_input_thread(void*) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    for (;;) {
        DWORD n = 0;
        const BOOL ok = ReadFile(input, g_reader.bytes, sizeof g_reader.bytes, &n, nullptr);
        // A pipe whose writer is gone reads as its end.
        g_reader.count = ok ? static_cast<int64_t>(n) : (GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1);
        g_reader.used = 0;
        SetEvent(g_reader.ready);
        if (g_reader.count <= 0) return 0;
        WaitForSingleObject(g_reader.taken, INFINITE);
    }
}

bool reader_started() {
    static const bool started = [] {
        g_reader.ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        g_reader.taken = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (g_reader.ready == nullptr || g_reader.taken == nullptr) return false;
        HANDLE thread = CreateThread(nullptr, 0, read_standard_input_thread, nullptr, 0, nullptr);
        if (thread == nullptr) return false;
        CloseHandle(thread);
        return true;
    }();
    return started;
}

}  // namespace

namespace win32_backend {

void write_standard_error(const char* text) {
    write_all(GetStdHandle(STD_ERROR_HANDLE), text, std::strlen(text));
}

}  // namespace win32_backend

namespace backend {

// Decided once, at the start: a console or no handle leaves the window's
// keyboard as the console.
bool standard_input_is_stream() {
    static const bool stream = is_stream(GetStdHandle(STD_INPUT_HANDLE));
    return stream;
}

int64_t read_standard_input(uint8_t* bytes, int64_t size) {
    if (!reader_started()) return -1;
    if (WaitForSingleObject(g_reader.ready, 0) != WAIT_OBJECT_0) {
        if (win32_backend::g_window != nullptr) pump_events();
        const int64_t wake =
            std::min(elapsed_ns() + kStdinPollNs,
                     win32_backend::g_window != nullptr ? win32_backend::video_deadline() : kNever);
        if (!win32_backend::wait_for_messages(wake, g_reader.ready)) return kNoInputYet;
    }
    if (g_reader.count <= 0) return g_reader.count;
    const int64_t n = std::min(size, g_reader.count - g_reader.used);
    std::memcpy(bytes, g_reader.bytes + g_reader.used, static_cast<size_t>(n));
    g_reader.used += n;
    if (g_reader.used == g_reader.count) {
        ResetEvent(g_reader.ready);
        SetEvent(g_reader.taken);
    }
    return n;
}

void write_standard_output(const char* text, size_t length) {
    write_all(GetStdHandle(STD_OUTPUT_HANDLE), text, length);
}

// The refusal, where a GUI program's user sees it: a message box, and
// standard error when there is one.
void show_text_without_picture(const char* text) {
    win32_backend::write_standard_error(text);
    int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (length <= 0) return;
    wchar_t wide[512];
    length = MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, static_cast<int>(sizeof wide / sizeof *wide));
    if (length <= 0) return;
    MessageBoxW(nullptr, wide, L"KAVORT", MB_OK | MB_ICONERROR);
}

}  // namespace backend
