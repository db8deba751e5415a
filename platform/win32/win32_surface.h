// A window's picture: a DIB section of its client area's size that the core's
// presenter writes, copied to the window a changed rectangle at a time. Both
// Windows programs show the screen through one.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/output.h"

namespace win32_backend {

struct Surface {
    HDC dc = nullptr;  // a memory DC with the DIB selected
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint8_t* pixels = nullptr;
    int width = 0, height = 0;
};

// Shows what changed since the last present in `window` (all of it after a
// new size or a reset); nothing while it is minimised or hidden.
void surface_present(Surface& s, HWND window);
// True when a present would show something.
bool surface_changed(const Surface& s);
// The next present writes everything.
void surface_reset(Surface& s);
// WM_PAINT: what changed, then what a cover took from the window.
void surface_paint(Surface& s, HWND window);
void surface_free(Surface& s);

}  // namespace win32_backend
