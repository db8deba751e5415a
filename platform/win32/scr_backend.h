// What the screen saver's main hands its backend before the animation starts,
// and its settings in the registry.
#pragma once

#include <windows.h>

#include "saver/saver_options.h"
#include "win32/scr_command.h"

namespace scr {

// Where to draw (/s: this process's monitor, /p: in that window), how often
// to give a key command, and the attract mode's seed.
void configure(const Command& command, const saver::Options& options, uint64_t attract_seed);
// What makes each run (each monitor's process) start at its own point: the
// time and the process.
uint64_t run_entropy();

// The settings the user saved (the defaults where none or out of range).
saver::Options load_options();
// The settings dialog, owned by `owner` when that is a window; saves on OK.
int run_settings_dialog(HWND owner);

// The dialog's resources (scr_dialog.rc).
inline constexpr int kSettingsDialog = 100;
inline constexpr int kTailChoice = 101, kSpeedChoice = 102, kMirrorChoice = 103, kVaryEntry = 104;

}  // namespace scr
