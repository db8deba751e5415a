/*
 * Keeps a DIB section the size of the window's client area, has the core's presenter write the
 * screen into it, and blits the rectangles the presenter returns. Both the ordinary present and
 * WM_PAINT go through the same fit, write and copy path. The presenter's state belongs to the
 * process, not to a Surface, so it must be reset whenever the bitmap is replaced.
 */
#include "win32/win32_surface.h"

#include "services/services.h"

namespace win32_backend {
namespace {

// One window a process: one presenter (it is large) and its rectangles.
core::Presenter g_presenter{};
core::Rect g_rects[core::kMaxRects];

// A top-down 32-bit DIB of the client area's size: 0x00RRGGBB a pixel.
bool surface_fit(Surface& s, HWND window) {
    RECT client;
    GetClientRect(window, &client);
    const int width = client.right - client.left, height = client.bottom - client.top;
    if (width <= 0 || height <= 0) return false;
    if (s.bitmap != nullptr && width == s.width && height == s.height) return true;
    surface_free(s);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // Negative height puts row 0 at the top, so the presenter's rectangles serve unchanged as blit
    // coordinates.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    s.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    s.dc = CreateCompatibleDC(nullptr);
    if (s.bitmap == nullptr || s.dc == nullptr || bits == nullptr) {
        surface_free(s);
        return false;
    }
    s.old = SelectObject(s.dc, s.bitmap);
    s.pixels = static_cast<uint8_t*>(bits);
    s.width = width;
    s.height = height;
    // The new bitmap holds none of the picture, so the presenter must not skip what it wrote to
    // the old one.
    core::presenter_reset(g_presenter);
    return true;
}

void present_to(Surface& s, HWND window, HDC dc) {
    if (!surface_fit(s, window)) return;
    // Rows of 32-bit pixels need no padding: 641 pixels take 2564 bytes.
    const core::OutputPixels out{s.pixels, s.width * 4, s.width, s.height, core::kRgb888};
    const int count = core::present_screen(services::g_screen, g_presenter, out, g_rects);
    GdiFlush();
    for (int i = 0; i < count; ++i) {
        const core::Rect& r = g_rects[i];
        BitBlt(dc, r.x, r.y, r.width, r.height, s.dc, r.x, r.y, SRCCOPY);
    }
}

}  // namespace

bool surface_changed(const Surface& s) {
    return !g_presenter.valid || s.bitmap == nullptr || core::present_due(services::g_screen, g_presenter);
}

void surface_present(Surface& s, HWND window) {
    // Returning before the presenter runs leaves the changes due for a later present.
    if (!surface_changed(s) || IsIconic(window) || !IsWindowVisible(window)) return;
    HDC dc = GetDC(window);
    present_to(s, window, dc);
    ReleaseDC(window, dc);
}

void surface_reset(Surface&) { core::presenter_reset(g_presenter); }

// Changes go out through GetDC first, because BeginPaint's DC is clipped to the update region and
// would drop those outside it.
void surface_paint(Surface& s, HWND window) {
    HDC window_dc = GetDC(window);
    present_to(s, window, window_dc);
    ReleaseDC(window, window_dc);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (s.dc != nullptr) {
        const RECT& r = paint.rcPaint;
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, s.dc, r.left, r.top, SRCCOPY);
    }
    EndPaint(window, &paint);
}

void surface_free(Surface& s) {
    if (s.dc != nullptr) {
        // A bitmap still selected into a DC cannot be deleted.
        SelectObject(s.dc, s.old);
        DeleteDC(s.dc);
    }
    if (s.bitmap != nullptr) DeleteObject(s.bitmap);
    s = Surface{};
}

}  // namespace win32_backend
