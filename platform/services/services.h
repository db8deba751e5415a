// The state the shared services keep for every backend: the one screen
// everything draws into, and the key queue a backend's events feed.
#pragma once

#include "core/keyboard.h"
#include "core/screen.h"

namespace services {

// The picture. Everything draws here; a backend's output only shows it.
extern core::Screen g_screen;
// Keystrokes in the order they were typed.
extern core::KeyQueue g_keys;

}  // namespace services
