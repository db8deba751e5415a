/*
 * Turns the command line into Options and the Options into what a run starts with. parse_options
 * goes through the words once and stops at the first bad one; take_environment_window may then
 * redirect a root target, and start_keys, random_start and attract_seed work from the result.
 * Ribbon and speed values are checked against what the animation's own key functions give, so an
 * accepted value is one that key presses can reach. Nothing is kept between calls.
 */
#include "saver/saver_options.h"

#include <array>
#include <cstdlib>
#include <optional>

// The animation's own start values, digit key lengths and speed cycle: the
// options are key commands it answers.
#include "animation.h"

namespace saver {

const int kDefaultTail = kStartTailLength;
const int kDefaultSpeed = kStartMaximumIncrement;

namespace {

// The ribbon a digit key gives: what it asks for, within the ring.
int tail_of_digit(int digit) {
    // --tail and start_keys both go through this, so the lengths accepted are the ones a digit key
    // can bring about.
    return tail_length_within_ring(digit_tail_length(static_cast<int16_t>(digit)));
}

// The speed limits i steps through, from the one a fresh animation has.
constexpr int kSpeedSteps = 5;
// Runs the animation's own step function at compile time. Entry n is the limit after n presses of
// i, entry 0 being the start value; start_keys relies on that order.
constexpr std::array<int, kSpeedSteps> speed_cycle() {
    std::array<int, kSpeedSteps> cycle{};
    int16_t limit = kStartMaximumIncrement;
    for (int& step : cycle) {
        step = limit;
        limit = next_maximum_increment(limit);
    }
    return cycle;
}
constexpr std::array<int, kSpeedSteps> kSpeedCycle = speed_cycle();
static_assert(next_maximum_increment(static_cast<int16_t>(kSpeedCycle.back())) == kStartMaximumIncrement,
              "the cycle comes back to the start after kSpeedSteps presses");

// splitmix64's output function: any change of the input changes every bit.
uint64_t mixed(uint64_t z) {
    // The sum comes first because the shifts and multiplications alone would turn 0 into 0. Each
    // step can be undone, so different inputs give different results.
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::optional<long long> whole_number(const std::string& text, size_t max_digits = 9) {
    // The length limit keeps the sum below from overflowing. Leading zeros count too: with the
    // default of 9, 0000000050 is refused.
    if (text.empty() || text.size() > max_digits) return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Seconds as a plain decimal number: digits, at most one point.
std::optional<double> seconds(const std::string& text) {
    bool digit = false, point = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    // A lone point has no digit and is refused, while "5." and ".5" pass. As only digits and a
    // point get this far, strtod never meets a sign, an exponent, "inf" or "nan".
    if (!digit || text.size() > 16) return std::nullopt;
    const double value = std::strtod(text.c_str(), nullptr);
    if (value > kMaxVarySeconds) return std::nullopt;
    return value;
}

std::string window_id_refusal(const std::string& name, const std::string& value) {
    return name + " takes a window id, decimal or 0x hex, not '" + value + "'";
}

ParseResult failure(std::string message) {
    // Starts from a fresh result, so ok stays false and the options read so far are dropped.
    ParseResult r;
    r.error = std::move(message);
    return r;
}

}  // namespace

std::optional<unsigned long> window_id(const std::string& text) {
    // A bare "0x" is too short to count as hex; it is read as decimal and fails at the x.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    // Eight hex digits cannot pass 0xFFFFFFFF, but ten decimal digits can, as 9999999999 does,
    // hence the range test after the loop.
    if (digits.empty() || digits.size() > (hex ? 8u : 10u)) return std::nullopt;
    unsigned long value = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if (hex && c >= 'a' && c <= 'f') {
            d = c - 'a' + 10;
        } else if (hex && c >= 'A' && c <= 'F') {
            d = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        value = value * (hex ? 16 : 10) + static_cast<unsigned long>(d);
    }
    if (value == 0 || value > 0xFFFFFFFFul) return std::nullopt;
    return value;
}

bool take_environment_window(Options& options, const char* value, std::string& error) {
    // Only --root looks at the variable: with another target even a malformed value is ignored.
    if (options.target != Target::kRoot || value == nullptr || *value == '\0') return true;
    const auto id = window_id(value);
    if (!id) {
        error = window_id_refusal("XSCREENSAVER_WINDOW", value);
        return false;
    }
    options.target = Target::kWindowId;
    options.window_id = *id;
    // This mark, not the target, makes the X backend watch for unblanking; --window-id sets the
    // same target without it.
    options.xscreensaver_window = true;
    return true;
}

ParseResult parse_options(const std::vector<std::string>& args) {
    ParseResult r;
    // Kept apart from place so that order does not matter: "--window-id 5 --root" still ends up on
    // window 5.
    bool window_id_given = false;
    Target place = Target::kOwnWindow;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string word = args[i];
        if (word.size() < 2 || word[0] != '-')
            return failure("unexpected argument '" + word + "' (try --help)");
        // The test above guarantees word[1]. A bare "--" leaves an empty name, which is refused as
        // unknown.
        std::string name = word.substr(word[1] == '-' ? 2 : 1);
        std::optional<std::string> attached;
        // "--tail=" attaches an empty value, which differs from none: it is refused as a value
        // instead of taking the next word.
        if (const size_t eq = name.find('='); eq != std::string::npos) {
            attached = name.substr(eq + 1);
            name.resize(eq);
        }
        // A name added to either list needs its own branch below, as the final else treats
        // whatever is left as vary.
        const bool takes_value = name == "window-id" || name == "tail" || name == "speed" ||
                                 name == "mirror" || name == "vary" || name == "seed";
        const bool flag = name == "root" || name == "window" || name == "help";
        if (!takes_value && !flag) return failure("unknown option '" + word + "' (try --help)");
        if (flag && attached) return failure("--" + name + " takes no value");
        std::string value;
        if (takes_value) {
            if (attached) {
                value = *attached;
            } else if (i + 1 < args.size()) {
                // The next word is taken whatever it looks like: "--tail --root" fails with --root
                // as the bad length.
                value = args[++i];
            } else {
                return failure("--" + name + " needs a value");
            }
        }

        if (name == "root") {
            place = Target::kRoot;
        } else if (name == "window") {
            place = Target::kOwnWindow;
        } else if (name == "help") {
            // Parsing goes on, so a bad word after --help still makes the whole line fail.
            r.options.help = true;
        } else if (name == "window-id") {
            const auto id = window_id(value);
            if (!id) return failure(window_id_refusal("--window-id", value));
            r.options.window_id = *id;
            window_id_given = true;
        } else if (name == "tail") {
            const auto n = whole_number(value);
            std::optional<int> tail;
            for (int digit = 0; digit <= 9 && n; ++digit)
                if (tail_of_digit(digit) == *n) tail = tail_of_digit(digit);
            if (!tail)
                return failure("--tail takes 10, 20, 30, 40, 50, 60, 70, 80, 90 or 99, not '" + value + "'");
            r.options.tail = *tail;
        } else if (name == "speed") {
            const auto n = whole_number(value);
            std::optional<int> speed;
            for (int s : kSpeedCycle)
                if (n && s == *n) speed = s;
            // The cycle decides which limits pass; the numbers in this message and in usage_text
            // are typed by hand and have to follow it.
            if (!speed) return failure("--speed takes 7, 15, 31, 63 or 127, not '" + value + "'");
            r.options.speed = *speed;
        } else if (name == "mirror") {
            if (value == "none") {
                r.options.mirror = Mirror::kNone;
            } else if (value == "h") {
                r.options.mirror = Mirror::kHorizontal;
            } else if (value == "v") {
                r.options.mirror = Mirror::kVertical;
            } else if (value == "both") {
                r.options.mirror = Mirror::kBoth;
            } else {
                return failure("--mirror takes none, h, v or both, not '" + value + "'");
            }
        } else if (name == "seed") {
            // 4294967295 has ten digits, one more than the default allows. The range test comes
            // before the cast, which would otherwise wrap 4294967296 to 0.
            const auto n = whole_number(value, 10);
            if (!n || *n > 0xFFFFFFFFll)
                return failure("--seed takes a number from 0 to 4294967295, not '" + value + "'");
            r.options.seed = static_cast<uint32_t>(*n);
        } else {  // vary
            const auto s = seconds(value);
            if (!s) return failure("--vary takes seconds from 0 to 86400, not '" + value + "'");
            r.options.vary_seconds = *s;
        }
    }
    r.options.target = window_id_given ? Target::kWindowId : place;
    r.ok = true;
    return r;
}

uint32_t random_start(const Options& options, uint64_t entropy) {
    // Tests whether a seed was given, not its value, so --seed 0 counts as a seed.
    if (options.seed) return *options.seed;
    const uint64_t m = mixed(entropy);
    // Folds the upper half into the lower, so all 64 mixed bits have a part in the 32 kept.
    return static_cast<uint32_t>(m ^ (m >> 32));
}

uint64_t attract_seed(const Options& options, uint64_t entropy) {
    // The complement and the xor keep this input different from the one random_start uses: --seed
    // 0 starts the animation at 0, but the attract mode at mixed(0xFFFFFFFFFFFFFFFF).
    return options.seed ? mixed(~uint64_t{*options.seed}) : mixed(entropy ^ 0xA5A5A5A5A5A5A5A5ull);
}

std::string usage_text() {
    return "usage: kavort [--root | --window-id ID | --window] [--tail N] [--speed N]\n"
           "              [--mirror none|h|v|both] [--vary SECONDS] [--seed N]\n"
           "A line bouncing round a 640x480, 16-color screen, trailing a ribbon of its\n"
           "older positions, as an xscreensaver hack.\n"
           "  --root          draw on $XSCREENSAVER_WINDOW, else on the root window\n"
           "  --window-id ID  draw on that window (decimal or 0x hex)\n"
           "  --window        draw in a window of its own (the default)\n"
           "  --tail N        ribbon of 10, 20, ..., 90 or 99 lines (50)\n"
           "  --speed N       speeds up to 7, 15, 31, 63 or 127 pixels a frame (63)\n"
           "  --mirror M      mirror images: none, h (left-right), v (top-bottom), both (none)\n"
           "  --vary SECONDS  mean time between self-given key commands; 0: never (15)\n"
           "  --seed N        start the random sequence at N (0 to 4294967295), which\n"
           "                  repeats a pattern; else each run starts at a point of its own\n"
           "  --help          this text\n";
}

std::vector<uint8_t> start_keys(const Options& options) {
    std::vector<uint8_t> keys;
    if (options.tail != kDefaultTail) {
        for (int digit = 0; digit <= 9; ++digit)
            if (tail_of_digit(digit) == options.tail) keys.push_back(static_cast<uint8_t>('0' + digit));
    }
    // The i key only steps forward, so the index is the number of presses: none for the start
    // limit, four for the limit just before it in the cycle. The count holds only from a fresh
    // start, so these codes must be read before any other i.
    for (int step = 0; step < kSpeedSteps; ++step) {
        if (kSpeedCycle[step] == options.speed) {
            keys.insert(keys.end(), static_cast<size_t>(step), 'i');
            break;
        }
    }
    // kBoth passes both tests and gives h, then v.
    if (options.mirror == Mirror::kHorizontal || options.mirror == Mirror::kBoth) keys.push_back('h');
    if (options.mirror == Mirror::kVertical || options.mirror == Mirror::kBoth) keys.push_back('v');
    return keys;
}

}  // namespace saver
