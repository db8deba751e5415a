// The screen saver's settings as the registry keeps them, per user under
// HKCU\Software\KAVORT\Screen saver: the X saver's options (ribbon length,
// speed limit, mirror, how often it varies) as whole numbers. A value that is
// missing or out of range stands for its default. Pure code.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "saver/saver_options.h"

namespace scr {

inline constexpr wchar_t kSettingsKey[] = L"Software\\KAVORT\\Screen saver";
inline constexpr wchar_t kTailValue[] = L"Tail";
inline constexpr wchar_t kSpeedValue[] = L"Speed";
inline constexpr wchar_t kMirrorValue[] = L"Mirror";  // 0 none, 1 left-right, 2 top-bottom, 3 both
inline constexpr wchar_t kVaryValue[] = L"Vary seconds";

// The registry's values (nullopt: not there) as the saver's options, each
// checked as the X saver checks its command line.
struct StoredValues {
    std::optional<uint32_t> tail, speed, mirror, vary_seconds;
};
saver::Options options_from_values(const StoredValues& values);
// The values that give back these options.
StoredValues values_from_options(const saver::Options& options);

// The ribbon lengths and the speed limits the X saver takes, in order: the
// settings dialog's choices.
std::vector<int> accepted_tails();
std::vector<int> accepted_speeds();

}  // namespace scr
