// The screen saver's command line: where it draws, the ribbon, speed and mirror
// it starts with, and how often it gives itself a key command. Pure code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace saver {

enum class Target {
    kOwnWindow,  // a window of its own, for trying it out
    kRoot,       // the root window (take_environment_window turns it to $XSCREENSAVER_WINDOW)
    kWindowId,   // a window given by its id (a settings dialog's preview)
};

enum class Mirror { kNone, kHorizontal, kVertical, kBoth };

// What a fresh animation starts with: its ribbon and speed limit
// (kStartTailLength, kStartMaximumIncrement in animation.h).
extern const int kDefaultTail;
extern const int kDefaultSpeed;
inline constexpr double kDefaultVarySeconds = 15;
// The longest --vary: a day.
inline constexpr double kMaxVarySeconds = 86400;

struct Options {
    Target target = Target::kOwnWindow;
    unsigned long window_id = 0;
    int tail = kDefaultTail;
    int speed = kDefaultSpeed;
    Mirror mirror = Mirror::kNone;
    double vary_seconds = kDefaultVarySeconds;  // mean time between self-given commands; 0: never
    std::optional<uint32_t> seed;               // --seed: where the random sequence starts
    bool help = false;
    // The window is the one xscreensaver named (XSCREENSAVER_WINDOW): the run
    // ends when xscreensaver unblanks.
    bool xscreensaver_window = false;
};

struct ParseResult {
    bool ok = false;
    Options options;
    std::string error;  // one line without its newline when !ok
};

// Options as xscreensaver's hacks take them: "--name value" or "--name=value",
// with one dash or two. A later --root or --window overrides an earlier one;
// --window-id wins over both, as a preview adds it to the saver's own command.
ParseResult parse_options(const std::vector<std::string>& args);

// A window id in decimal or as 0x hex, as xscreensaver writes it: 1 to 2^32 - 1.
std::optional<unsigned long> window_id(const std::string& text);

// --root's window as xscreensaver names it in XSCREENSAVER_WINDOW, whose value
// is `value` (null when unset): with --root and a value that is not empty the
// target becomes that window, marked as xscreensaver's. False, with a line for `error`, for a value that
// is no window id; the options are then unchanged.
bool take_environment_window(Options& options, const char* value, std::string& error);

// Where the animation's random sequence (random15's generator, unchanged)
// starts: --seed's value, else a point drawn from `entropy` (the time and the
// process id), so that savers started together, one on each monitor, each show
// a pattern of their own.
uint32_t random_start(const Options& options, uint64_t entropy);
// The attract mode's seed: from --seed when it is given, so that the same
// commands follow, else from `entropy`.
uint64_t attract_seed(const Options& options, uint64_t entropy);

// The --help text, several lines ending with a newline.
std::string usage_text();

// The key codes that take a freshly started animation to the options' ribbon,
// speed and mirror, in the order they are to be read: none for the defaults.
std::vector<uint8_t> start_keys(const Options& options);

}  // namespace saver
