// What the files of the Win32 backend share: the window, its presents, the
// wait for messages and the standard streams' handles.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "services/backend.h"

namespace win32_backend {

using backend::elapsed_ns;
using backend::kNever;

// The window while video is open, else null (each program defines its own).
extern HWND g_window;

// Blocks until a message arrives, `handle` (when not null) is signalled, or
// elapsed_ns() reaches deadline_ns, on one high-resolution waitable timer:
// one wake-up a deadline. True when `handle` was signalled.
bool wait_for_messages(int64_t deadline_ns, HANDLE handle = nullptr);

// The window's part of the pump: the picture shown when it changed, the
// pointer hidden once it rests in full screen. The next time it needs a wake.
void video_after_events();
int64_t video_deadline();

// A key message of the window, already translated (win32_keys.cpp).
void key_message(UINT message, WPARAM wparam, LPARAM lparam);

// Writes to standard error when the process has one (a console, a file, a pipe).
void write_standard_error(const char* text);

}  // namespace win32_backend
