// The time base: the page's monotonic performance.now().
#include <emscripten.h>

#include "core/clock.h"
#include "services/backend.h"

namespace {

const double g_start_ms = emscripten_get_now();

}  // namespace

int64_t backend::elapsed_ns() {
    return static_cast<int64_t>((emscripten_get_now() - g_start_ms) * static_cast<double>(core::kNsPerMs));
}
