// Linked into the spinning benchmark copy of the program instead of the
// backend's platform/sdl/sdl_event_wait.cpp: the wait for the next event or
// clock step becomes a plain look at the events, so key_pending returns at
// once and the frame wait spins as the original port did.
//
// The linker takes this definition from the program's own objects and so
// never pulls the backend's from its library. Should the two ever stop
// matching (a rename), the copy would silently wait as the program does; so
// every call is counted and the count written to KAVORT_SPIN_LOG at exit, and
// the CPU benchmark refuses a copy that did not write it or did not spin.
#include <cstdint>
#include <cstdlib>

#include "exit_log.h"
#include "sdl/sdl_backend.h"

namespace {

int64_t g_calls = 0;

void write_count() { bench::write_exit_log("KAVORT_SPIN_LOG", &g_calls, 1); }

[[maybe_unused]] const int g_registered = std::atexit(write_count);

}  // namespace

namespace backend {

void wait_until(int64_t) {
    ++g_calls;
    pump_events();
}

}  // namespace backend
