// The screen saver kavort.scr: the animation as a Windows screen saver. Reads
// the command Windows gives it and the user's settings, shows the settings
// dialog, or gives the start options as key commands for the animation to
// read before its first frame and runs it, as the X saver does.
#include <windows.h>

#include <string>
#include <vector>

#include "animation.h"
#include "core/keyboard.h"
#include "saver/saver_options.h"
#include "services/services.h"
#include "win32/scr_backend.h"
#include "win32/scr_command.h"

// The arguments come in the UTF-8 code page the manifest asks for.
int main(int argc, char** argv) {
    const scr::Command command = scr::parse_command(std::vector<std::string>(argv + 1, argv + argc));
    switch (command.mode) {
        case scr::Mode::kSettings:
            return scr::run_settings_dialog(reinterpret_cast<HWND>(static_cast<uintptr_t>(command.window)));
        case scr::Mode::kBadWindow:
            return 1;
        case scr::Mode::kPreview:
            if (!IsWindow(reinterpret_cast<HWND>(static_cast<uintptr_t>(command.window)))) return 1;
            break;
        case scr::Mode::kFullScreen:
            break;
    }
    const saver::Options options = scr::load_options();
    // Each run, and so each monitor's process, starts the random sequence at
    // its own point, as the X saver does.
    const uint64_t entropy = scr::run_entropy() ^ static_cast<uint64_t>(command.monitor) << 48;
    services::g_random_state = saver::random_start(options, entropy);
    scr::configure(command, options, saver::attract_seed(options, entropy));
    for (uint8_t code : saver::start_keys(options)) core::key_queue_push(services::g_keys, &code, 1);
    return run_program();
}
