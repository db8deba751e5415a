// The saver's command line: every accepted form, every refusal with its
// message, and the key commands that bring a fresh animation to the options.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "animation.h"
#include "fake_platform.h"
#include "saver/saver_options.h"

namespace {

using saver::Mirror;
using saver::Target;

// Parses a command line the test expects to be accepted. A refusal is recorded with the parser's
// own message, but the helper returns a value and so cannot stop the test: the caller still gets
// the refused result's options, and its later checks may fail as well.
saver::Options parsed(const std::vector<std::string>& args) {
    const saver::ParseResult r = saver::parse_options(args);
    EXPECT_TRUE(r.ok) << r.error;
    return r.options;
}

TEST(SaverOptions, NoneGiveAWindowOfItsOwnAndAFreshAnimation) {
    const saver::Options o = parsed({});
    EXPECT_EQ(o.target, Target::kOwnWindow);
    EXPECT_EQ(o.tail, 50);
    EXPECT_EQ(o.speed, 63);
    EXPECT_EQ(o.mirror, Mirror::kNone);
    EXPECT_EQ(o.vary_seconds, 15);
    EXPECT_FALSE(o.seed);
    EXPECT_FALSE(o.help);
    // The default options describe the state a fresh animation is already in (ribbon 50, speed 63,
    // no mirror), so no key has to be pressed. Changing a default in the options alone would break
    // this match.
    EXPECT_TRUE(saver::start_keys(o).empty());
}

// One command line and where it should draw. window_id is compared only when target is kWindowId;
// the 0 in the other rows is a filler.
struct TargetCase {
    std::vector<std::string> args;
    Target target;
    unsigned long window_id;
};

TEST(SaverOptions, WhereItDraws) {
    // The rows fix two rules of precedence. Between --root and --window the later word wins, while
    // --window-id holds against --root on either side of it. One dash and two dashes mean the
    // same, and hex digits and the 0x prefix may be in either case.
    const TargetCase cases[] = {
        {{"--root"}, Target::kRoot, 0},
        {{"-root"}, Target::kRoot, 0},
        {{"--window"}, Target::kOwnWindow, 0},
        {{"--root", "--window"}, Target::kOwnWindow, 0},
        {{"--window", "--root"}, Target::kRoot, 0},
        {{"--window-id", "0x1a2B"}, Target::kWindowId, 0x1a2b},
        {{"-window-id", "0X400001"}, Target::kWindowId, 0x400001},
        {{"--window-id=4194305"}, Target::kWindowId, 4194305},
        {{"--window-id", "0xffffffff"}, Target::kWindowId, 0xffffffff},
        // A preview adds its window to the saver's own command with --root in it.
        {{"--root", "--window-id", "77"}, Target::kWindowId, 77},
        {{"--window-id", "77", "--root"}, Target::kWindowId, 77},
    };
    for (const TargetCase& c : cases) {
        const saver::Options o = parsed(c.args);
        EXPECT_EQ(o.target, c.target) << c.args[0];
        if (c.target == Target::kWindowId) {
            EXPECT_EQ(o.window_id, c.window_id) << c.args[0];
        }
    }
}

// XSCREENSAVER_WINDOW, read as strictly as --window-id, and only for --root.
TEST(SaverOptions, XScreenSaverWindowIsRootsWindowWhenItIsAWindowId) {
    // Here window_id is compared in each row, so the 0 beside kRoot and kOwnWindow is a real
    // expectation: without a window taken from the variable the field stays 0.
    struct EnvironmentCase {
        std::vector<std::string> args;
        const char* value;  // null: unset
        Target target;
        unsigned long window_id;
    };
    // An empty value counts as unset and is no error. The "nope" row passes because the variable
    // is not judged at all when --window-id has already chosen a window.
    const EnvironmentCase cases[] = {
        {{"--root"}, nullptr, Target::kRoot, 0},
        {{"--root"}, "", Target::kRoot, 0},
        {{"--root"}, "0x1a2B", Target::kWindowId, 0x1a2b},
        {{"--root"}, "4194305", Target::kWindowId, 4194305},
        {{"--root"}, "010", Target::kWindowId, 10},  // decimal, not octal
        {{"--window"}, "0x400001", Target::kOwnWindow, 0},
        {{"--window-id", "77"}, "0x400001", Target::kWindowId, 77},
        {{"--window-id", "77"}, "nope", Target::kWindowId, 77},
    };
    for (const EnvironmentCase& c : cases) {
        saver::Options o = parsed(c.args);
        std::string error;
        // Changes the options in place and returns true also when there was nothing to take; false
        // is kept for a value that --root would use and cannot read.
        EXPECT_TRUE(saver::take_environment_window(o, c.value, error))
            << c.args[0] << " " << (c.value != nullptr ? c.value : "(unset)");
        EXPECT_EQ(error, "");
        EXPECT_EQ(o.target, c.target) << c.args[0];
        EXPECT_EQ(o.window_id, c.window_id) << c.args[0];
        // Only a window xscreensaver named ends with xscreensaver's unblanking.
        EXPECT_EQ(o.xscreensaver_window, c.args[0] == "--root" && c.target == Target::kWindowId) << c.args[0];
    }
    // Forms a plain strtoul call would let through or cut short: a minus sign, a leading space,
    // trailing characters, a bare prefix. Zero is no window id, and 0x100000000 is one more than
    // 32 bits hold.
    for (const char* value : {"-1", " 0x10", "0x10 ", "0", "0x", "0x100000000", "12ab", "0x-1"}) {
        saver::Options o = parsed({"--root"});
        std::string error;
        EXPECT_FALSE(saver::take_environment_window(o, value, error)) << value;
        EXPECT_EQ(error, std::string("XSCREENSAVER_WINDOW takes a window id, decimal or 0x hex, not '") +
                             value + "'");
        // A refused value leaves the target as the command line set it.
        EXPECT_EQ(o.target, Target::kRoot) << value;
    }
}

// An option with its value as the next word and attached with '='.
std::vector<std::vector<std::string>> both_forms(const std::string& option, const std::string& value) {
    // Gives two separate command lines, each to be parsed by itself: "--tail" with "30" becomes
    // {"--tail", "30"} and {"--tail=30"}. An empty value gives {"--tail", ""} and {"--tail="},
    // which both count as a value that was given.
    return {{option, value}, {option + "=" + value}};
}

TEST(SaverOptions, EveryRibbonSpeedMirrorAndInterval) {
    for (int tail : {10, 20, 30, 40, 50, 60, 70, 80, 90, 99}) {
        for (const auto& args : both_forms("--tail", std::to_string(tail)))
            EXPECT_EQ(parsed(args).tail, tail);
    }
    for (int speed : {7, 15, 31, 63, 127}) EXPECT_EQ(parsed({"-speed", std::to_string(speed)}).speed, speed);
    const std::pair<const char*, Mirror> mirrors[] = {{"none", Mirror::kNone},
                                                      {"h", Mirror::kHorizontal},
                                                      {"v", Mirror::kVertical},
                                                      {"both", Mirror::kBoth}};
    for (const auto& [text, mirror] : mirrors) {
        for (const auto& args : both_forms("--mirror", text)) EXPECT_EQ(parsed(args).mirror, mirror) << text;
    }
    // Both ends of the range are accepted. The doubles can be compared exactly because 2.5 and 0.5
    // have exact binary forms; a value such as 0.1 would depend on how the parser rounds.
    const std::pair<const char*, double> intervals[] = {
        {"0", 0}, {"2.5", 2.5}, {".5", 0.5}, {"86400", 86400}};
    for (const auto& [text, seconds] : intervals) {
        for (const auto& args : both_forms("--vary", text))
            EXPECT_EQ(parsed(args).vary_seconds, seconds) << text;
    }
    // The first entry spells out its type because the braced list takes its element type from it;
    // the others convert to it. 4294967295 is the largest value a uint32_t holds.
    for (const auto& [text, seed] :
         {std::pair<const char*, uint32_t>{"0", 0}, {"7", 7}, {"4294967295", 4294967295u}}) {
        for (const auto& args : both_forms("--seed", text)) EXPECT_EQ(parsed(args).seed, seed) << text;
    }
    EXPECT_TRUE(parsed({"--help"}).help);
    // Later values win, as on any command line.
    const saver::Options o = parsed({"--tail", "10", "--mirror", "h", "--tail", "90", "--mirror", "v"});
    EXPECT_EQ(o.tail, 90);
    EXPECT_EQ(o.mirror, Mirror::kVertical);
}

// Values an option does not take, each refused with the option's line and the
// value: "<takes>, not '<value>'", given as the next word and after '='.
struct BadValues {
    const char* option;
    std::vector<std::string> values;
    const char* takes;
};

TEST(SaverOptions, BadValuesAreRefusedInEitherFormWithOneLineNamingTheValue) {
    // Each value is a near miss. 35 lies between two accepted lengths, 0x7 would be 7 if hex were
    // read, 1e3 would be in range if exponents were, and 86400.5 is just past the end. 4294967296
    // would wrap to 0 in 32 bits and 12345678901 to 3755744309, so the range must be checked
    // before narrowing.
    const BadValues cases[] = {
        {"--tail", {"35", "100", "0", "+50", ""}, "--tail takes 10, 20, 30, 40, 50, 60, 70, 80, 90 or 99"},
        {"--speed", {"8", "0x7", "255"}, "--speed takes 7, 15, 31, 63 or 127"},
        {"--mirror", {"H", "hv"}, "--mirror takes none, h, v or both"},
        {"--vary", {"-1", "1e3", "86400.5", ".", "1.2.3"}, "--vary takes seconds from 0 to 86400"},
        {"--window-id",
         {"0", "0x", "0x100000000", "4294967296", "12ab", "-5"},
         "--window-id takes a window id, decimal or 0x hex"},
        {"--seed",
         {"-1", "4294967296", "12345678901", "0x10", "1.5", ""},
         "--seed takes a number from 0 to 4294967295"},
    };
    for (const BadValues& c : cases) {
        for (const std::string& value : c.values) {
            for (const auto& args : both_forms(c.option, value)) {
                // In the next-word form a value such as "-1" starts with a dash, yet it must be
                // consumed as the option's value and named as such, not reported as an unknown
                // option.
                const saver::ParseResult r = saver::parse_options(args);
                EXPECT_FALSE(r.ok) << args[0] << " '" << value << "'";
                EXPECT_EQ(r.error, std::string(c.takes) + ", not '" + value + "'") << args[0];
            }
        }
    }
}

// A refusal whose whole message is written out, since these do not share the "takes ..., not ..."
// pattern.
struct Refusal {
    std::vector<std::string> args;
    const char* message;
};

TEST(SaverOptions, BadOptionsAreRefusedWithOneLineNamingTheValue) {
    // "--tails" shows that a longer word is not matched by its beginning, and a lone "-" counts as
    // an argument, not an option. In the last row the good --tail is passed over and the message
    // names the later bad value.
    const Refusal cases[] = {
        {{"--tail"}, "--tail needs a value"},
        {{"--bogus"}, "unknown option '--bogus' (try --help)"},
        {{"--tails", "30"}, "unknown option '--tails' (try --help)"},
        {{"root"}, "unexpected argument 'root' (try --help)"},
        {{"-"}, "unexpected argument '-' (try --help)"},
        {{"--root=1"}, "--root takes no value"},
        {{"--tail", "30", "--speed", "9"}, "--speed takes 7, 15, 31, 63 or 127, not '9'"},
    };
    for (const Refusal& c : cases) {
        const saver::ParseResult r = saver::parse_options(c.args);
        EXPECT_FALSE(r.ok) << c.args[0];
        EXPECT_EQ(r.error, c.message);
    }
}

TEST(SaverOptions, UsageNamesEveryOption) {
    const std::string usage = saver::usage_text();
    for (const char* option : {"--root", "--window-id", "--window", "--tail", "--speed", "--mirror", "--vary",
                               "--seed", "--help", "$XSCREENSAVER_WINDOW"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(usage.back(), '\n');
}

// Where the random sequence starts: --seed's value whatever the run, else a
// point of the run's own, apart for runs that differ in the process id alone
// (savers started in the same nanosecond) or in the time alone.
TEST(SaverRandomStart, IsTheSeedOrAPointOfTheRunsOwn) {
    const saver::Options seeded = parsed({"--seed", "12345"});
    const saver::Options fresh = parsed({});
    const uint64_t time_ns = 1798675200123456789ull;
    // The first three entries share their low 32 bits and differ only in the high half, where the
    // process id is mixed in (<< binds tighter than ^). So do 0 and 1 << 32. A start made by
    // cutting the entropy to 32 bits would be the same for all of these, so the high half has to
    // count.
    const uint64_t entropies[] = {time_ns,
                                  time_ns ^ uint64_t{4242} << 32,
                                  time_ns ^ uint64_t{4243} << 32,
                                  time_ns + 1,
                                  time_ns + 1000,
                                  0,
                                  uint64_t{1} << 32};
    std::vector<uint32_t> starts;
    for (uint64_t entropy : entropies) {
        EXPECT_EQ(saver::random_start(seeded, entropy), 12345u) << entropy;
        // With a seed the attract mode's sequence must not depend on the entropy either, or a
        // seeded run could not be repeated.
        EXPECT_EQ(saver::attract_seed(seeded, entropy), saver::attract_seed(seeded, 0)) << entropy;
        starts.push_back(saver::random_start(fresh, entropy));
    }
    // Sorting puts equal starts side by side, so adjacent_find reaches the end only when all seven
    // differ.
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(std::adjacent_find(starts.begin(), starts.end()), starts.end())
        << "two runs start at one point";
    EXPECT_NE(saver::attract_seed(parsed({"--seed", "1"}), 0),
              saver::attract_seed(parsed({"--seed", "2"}), 0));
    EXPECT_NE(saver::attract_seed(fresh, time_ns), saver::attract_seed(fresh, time_ns + 1));
}

// The start keys read by the animation's own key handling, on a fresh run:
// every combination ends at the options it was given.
TEST(SaverStartKeys, TakeAFreshAnimationToEveryRibbonSpeedAndMirror) {
    for (int tail : {10, 20, 30, 40, 50, 60, 70, 80, 90, 99}) {
        for (int speed : {7, 15, 31, 63, 127}) {
            for (Mirror mirror : {Mirror::kNone, Mirror::kHorizontal, Mirror::kVertical, Mirror::kBoth}) {
                saver::Options o;
                o.tail = tail;
                o.speed = speed;
                o.mirror = mirror;
                // Needed before each of the 200 combinations: the keys are worked out from a fresh
                // animation's state, and settings left by the previous round would make them end
                // elsewhere.
                fake::reset();
                const std::vector<uint8_t> keys = saver::start_keys(o);
                for (uint8_t code : keys) {
                    // Checked before the key is handled, so that none of these three codes reaches
                    // the animation; a failure ends the whole sweep.
                    ASSERT_TRUE(code != 27 && code != ' ' && code != 'f') << "code " << int{code};
                    handle_key(code);
                }
                // Called only when a check fails, as GoogleTest evaluates the streamed message
                // only then. It shows tail, speed, the mirror's number and the keys as text.
                const auto label = [&] {
                    return std::to_string(tail) + " " + std::to_string(speed) + " " +
                           std::to_string(static_cast<int>(mirror)) + ": " +
                           std::string(keys.begin(), keys.end());
                };
                EXPECT_EQ(tracks.tail_length, tail) << label();
                EXPECT_EQ(tracks.maximum_increment, speed) << label();
                EXPECT_EQ(drawing.horizontal_symmetry != 0,
                          mirror == Mirror::kHorizontal || mirror == Mirror::kBoth)
                    << label();
                EXPECT_EQ(drawing.vertical_symmetry != 0,
                          mirror == Mirror::kVertical || mirror == Mirror::kBoth)
                    << label();
            }
        }
    }
}

// Only settings that differ from the fresh animation's produce keys. The ribbon takes one digit,
// '2' for 30 and '9' for 99. The speed is reached by repeating 'i': two presses lead from 63 to 7
// and four to 31, which fits a ring of 63, 127, 7, 15, 31.
TEST(SaverStartKeys, AreTheKeysAUserWouldPress) {
    EXPECT_EQ(saver::start_keys(parsed({"--tail", "30"})), (std::vector<uint8_t>{'2'}));
    EXPECT_EQ(saver::start_keys(parsed({"--tail", "99"})), (std::vector<uint8_t>{'9'}));
    EXPECT_EQ(saver::start_keys(parsed({"--speed", "7"})), (std::vector<uint8_t>{'i', 'i'}));
    EXPECT_EQ(saver::start_keys(parsed({"--speed", "31"})), (std::vector<uint8_t>{'i', 'i', 'i', 'i'}));
    EXPECT_EQ(saver::start_keys(parsed({"--mirror", "both"})), (std::vector<uint8_t>{'h', 'v'}));
}

}  // namespace
