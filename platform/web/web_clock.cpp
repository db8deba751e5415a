// The time base, the page's monotonic performance.now(), and clock_ms: the
// PC's time of day over it.
#include <emscripten.h>

#include "core/clock.h"
#include "input.h"
#include "web/web_backend.h"

namespace {

const double g_start_ms = emscripten_get_now();
int32_t g_last_clock = 0;

}  // namespace

namespace web_backend {

int64_t elapsed_ns() { return static_cast<int64_t>((emscripten_get_now() - g_start_ms) * 1e6); }

int32_t last_clock_reading() { return g_last_clock; }

}  // namespace web_backend

int32_t clock_ms() {
    g_last_clock = core::pc_clock_ms(web_backend::elapsed_ns());
    return g_last_clock;
}
