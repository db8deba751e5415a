// The screen saver's command line as Windows gives it: /s (run full screen),
// /p HWND or /p:HWND (a preview in that window), /c or /c:HWND (the settings,
// owned by that window), nothing (the settings); any case, - for /. Anything
// else opens the settings, as Windows expects. Pure code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scr {

enum class Mode {
    kFullScreen,
    kPreview,
    kSettings,
    kBadWindow,  // /p without a window handle: nothing to show, status 1
};

struct Command {
    Mode mode = Mode::kSettings;
    uint64_t window = 0;  // /p's parent, /c's owner (0: none)
    int monitor = 0;      // /s: which monitor this process shows (its own processes for the others)
};

// The arguments after the program's name.
Command parse_command(const std::vector<std::string>& args);

// The arguments of the process that shows monitor `monitor` of a /s run.
std::vector<std::string> monitor_args(int monitor);

}  // namespace scr
