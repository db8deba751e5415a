// Failures of the calls of a present. A present that fails leaves the window
// as it was; without a word the program would look frozen. So the first
// failure of each call is reported once on standard error, and the program
// goes on: the next present tries again.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "sdl/sdl_output.h"

namespace sdl_backend {
namespace {

// The calls reported so far; far more room than there are calls to fail.
constexpr int kMaxReported = 32;
const char* g_reported[kMaxReported] = {};
int g_reported_count = 0;

bool reported_before(const char* call) {
    for (int i = 0; i < g_reported_count; ++i) {
        if (std::strcmp(g_reported[i], call) == 0) return true;
    }
    if (g_reported_count < kMaxReported) g_reported[g_reported_count++] = call;
    return false;
}

}  // namespace

void present_failed(const char* call, const char* reason) {
    if (reported_before(call)) return;
    std::fprintf(stderr, "kavort: cannot show the picture: %s failed: %s\n", call, reason);
    std::fflush(stderr);
}

bool present_call_ok(const char* call, int result) {
    if (result == 0) return true;
    present_failed(call, SDL_GetError());
    return false;
}

}  // namespace sdl_backend
