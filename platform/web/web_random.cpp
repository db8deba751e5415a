// random15: the fixed sequence from the core's generator.
#include "core/random.h"
#include "input.h"

namespace {

uint32_t g_random_state = core::kRandomStart;

}  // namespace

int16_t random15() { return core::random15_next(g_random_state); }
