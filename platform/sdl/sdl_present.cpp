// One present, whatever the output: the core's presenter writes the picture
// at the output's size into its pixels, in its format, only where it changed,
// and the output shows the rectangles written. An output that runs the
// presenter itself (the X image, which may keep no pixels of the window's
// size) is handed the screen instead.
#include "core/output.h"
#include "core/screen.h"
#include "sdl/sdl_backend.h"
#include "sdl/sdl_output.h"
#include "sdl/sdl_video.h"

namespace sdl_backend {
namespace {

core::Presenter g_presenter;  // what the output shows
core::Rect g_rects[core::kMaxRects];

}  // namespace

void present_picture(bool redraw) {
    if (g_output == nullptr) return;
    // A window that lost its contents, or pixels new to the presenter, are written whole.
    if (redraw) core::presenter_reset(g_presenter);
    if (g_output->present(g_screen, g_presenter)) return;
    core::OutputPixels out{};
    bool fresh = false;
    if (!g_output->pixels(out, fresh)) return;
    if (fresh) core::presenter_reset(g_presenter);
    const int count = core::present_screen(g_screen, g_presenter, out, g_rects);
    if (!g_output->update(g_rects, count)) core::presenter_reset(g_presenter);
}

bool present_pending() { return g_output != nullptr && g_output->pending(); }

}  // namespace sdl_backend
