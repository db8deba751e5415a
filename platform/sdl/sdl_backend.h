// Internal to the SDL2 backend: the names every one of its files shares. The
// services of the two platform headers are the shared ones
// (platform/services/); this backend answers their hooks (services/backend.h)
// in the files that do their work, and each of its files declares what it
// gives the others in a header of its own name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "services/backend.h"
#include "services/services.h"

namespace sdl_backend {

using backend::elapsed_ns;
using backend::kNever;

// The picture the window shows, and the queue the window's keystrokes go
// into (sdl_events.cpp), both kept by the services.
using services::g_keys;
using services::g_screen;

}  // namespace sdl_backend
