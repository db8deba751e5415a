// Linked into the spinning benchmark copy of the program only: the backend's
// wait for the next event or clock step becomes a plain look at the events,
// so key_pending returns at once and the frame wait spins as the original
// port did. The link wraps the symbol; the program itself is unchanged.
#include "sdl/sdl_backend.h"

extern "C" void __wrap__ZN11sdl_backend17wait_events_untilEl(int64_t) { sdl_backend::pump_events(); }
