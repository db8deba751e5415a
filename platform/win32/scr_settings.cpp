/*
 * Converts between the registry's numbers and the saver's options, field by field, so that one bad
 * value does not cost the user the others. Which ribbon lengths and speeds are allowed is found by
 * trying them on saver::parse_options.
 */
#include "win32/scr_settings.h"

#include <string>

namespace scr {

namespace {

constexpr const char* kMirrorNames[] = {"none", "h", "v", "both"};

// One option through the X saver's own parser: its checks are the ranges.
std::optional<saver::Options> parsed(const std::string& name, const std::string& value) {
    // Only the named option is given to the parser, so callers copy just that field and keep what
    // they have already set.
    const saver::ParseResult r = saver::parse_options({"--" + name, value});
    if (!r.ok) return std::nullopt;
    return r.options;
}

}  // namespace

saver::Options options_from_values(const StoredValues& values) {
    saver::Options options;
    if (values.tail) {
        if (const auto o = parsed("tail", std::to_string(*values.tail))) options.tail = o->tail;
    }
    if (values.speed) {
        if (const auto o = parsed("speed", std::to_string(*values.speed))) options.speed = o->speed;
    }
    // Checked before it indexes kMirrorNames: 2 becomes "v", while 4 leaves the default.
    if (values.mirror && *values.mirror < 4) {
        if (const auto o = parsed("mirror", kMirrorNames[*values.mirror])) options.mirror = o->mirror;
    }
    if (values.vary_seconds) {
        if (const auto o = parsed("vary", std::to_string(*values.vary_seconds)))
            options.vary_seconds = o->vary_seconds;
    }
    return options;
}

StoredValues values_from_options(const saver::Options& options) {
    StoredValues v;
    v.tail = static_cast<uint32_t>(options.tail);
    v.speed = static_cast<uint32_t>(options.speed);
    v.mirror = static_cast<uint32_t>(options.mirror);
    v.vary_seconds = static_cast<uint32_t>(options.vary_seconds);
    return v;
}

std::vector<int> accepted_tails() {
    std::vector<int> tails;
    // Counting upwards gives the same ascending list on each call, which the dialog needs to turn
    // a choice's position back into its value.
    for (int n = 1; n <= 999; ++n) {
        if (parsed("tail", std::to_string(n))) tails.push_back(n);
    }
    return tails;
}

std::vector<int> accepted_speeds() {
    std::vector<int> speeds;
    for (int n = 1; n <= 999; ++n) {
        if (parsed("speed", std::to_string(n))) speeds.push_back(n);
    }
    return speeds;
}

}  // namespace scr
