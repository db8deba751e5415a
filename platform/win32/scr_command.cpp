/*
 * Turns the saver's arguments into a Command and, the other way round, builds the arguments that
 * start a further monitor's process. The first argument picks the mode; the second is read only
 * for what belongs to it, a window for p and c or a monitor for s. Window and monitor numbers both
 * go through handle and share its limits. A first argument that is not recognised leaves the
 * Command at its defaults.
 */
#include "win32/scr_command.h"

#include <cctype>
#include <optional>

namespace scr {

namespace {

// A window handle in decimal, as Windows writes it; 0x hex is taken too.
std::optional<uint64_t> handle(const std::string& text) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    // These lengths keep value from overflowing 64 bits: 16 hex digits fill them exactly, and 19
    // nines stay below 2^64, about 1.8 * 10^19.
    if (digits.empty() || digits.size() > (hex ? 16u : 19u)) return std::nullopt;
    uint64_t value = 0;
    for (char c : digits) {
        const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                      : hex && std::isxdigit(static_cast<unsigned char>(c))
                          ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                          : -1;
        if (d < 0) return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<uint64_t>(d);
    }
    if (value == 0) return std::nullopt;
    return value;
}

constexpr char kMonitorOption[] = "/monitor:";

}  // namespace

Command parse_command(const std::vector<std::string>& args) {
    Command c;
    if (args.empty()) return c;
    const std::string& first = args[0];
    if (first.size() < 2 || (first[0] != '/' && first[0] != '-')) return c;
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(first[1])));
    // "/p:123" and "/p 123" alike; what follows the letter must be ':' or nothing.
    std::string rest = first.substr(2);
    if (!rest.empty() && rest[0] != ':') return c;
    if (!rest.empty()) rest = rest.substr(1);
    switch (letter) {
        case 's':
            c.mode = Mode::kFullScreen;
            if (args.size() > 1 && args[1].starts_with(kMonitorOption)) {
                // sizeof counts the closing null, hence the - 1: "/monitor:2" leaves "2". handle
                // refuses 0, so a zero, malformed or too large number keeps monitor 0.
                const auto n = handle(args[1].substr(sizeof kMonitorOption - 1));
                if (n && *n < 64) c.monitor = static_cast<int>(*n);
            }
            return c;
        case 'p': {
            const std::string text = !rest.empty() ? rest : args.size() > 1 ? args[1] : std::string();
            const auto window = handle(text);
            c.mode = window ? Mode::kPreview : Mode::kBadWindow;
            c.window = window.value_or(0);
            return c;
        }
        case 'c': {
            const std::string text = !rest.empty() ? rest : args.size() > 1 ? args[1] : std::string();
            // Unlike /p, a bad handle is no failure here: the settings open without an owner.
            c.window = handle(text).value_or(0);
            return c;
        }
        default:
            return c;
    }
}

std::vector<std::string> monitor_args(int monitor) {
    return {"/s", kMonitorOption + std::to_string(monitor)};
}

}  // namespace scr
