// Dead keys, compose sequences and letters beyond Latin-1 on the title
// screen's typed line: the character they make is echoed as its code page 437
// glyph.
#include <ostream>
#include <string>
#include <vector>

#include "e2e_test.h"

namespace e2e {
namespace {

struct ComposeCase {
    const char* name;
    const char* layout;  // setxkbmap arguments
    std::vector<unsigned long> keys;
    unsigned char expected;  // code page 437
    const char* uncomposed;  // what the keys give when nothing composes them, or null: nothing
};

void PrintTo(const ComposeCase& c, std::ostream* out) { *out << c.name; }

class Compose : public ::testing::TestWithParam<ComposeCase> {};

TEST_P(Compose, EchoesTheCharacter) {
    const ComposeCase c = GetParam();
    SessionSetup setup;
    setup.prepare = [&](const std::string& display) { return set_keyboard_layout(display, c.layout); };
    Session s(KAVORT_PROGRAM, setup);
    ASSERT_TRUE(s.ok()) << s.error();
    ASSERT_TRUE(s.wait_title());
    for (const unsigned long key : c.keys) s.x().tap(key);

    std::vector<std::string> texts = title_texts();
    const Picture composed = [&] {
        auto with = texts;
        with.push_back(std::string(1, static_cast<char>(c.expected)));
        return render_texts(with);
    }();
    const Picture uncomposed = [&] {
        auto with = texts;
        if (c.uncomposed != nullptr) with.push_back(c.uncomposed);
        return render_texts(with);
    }();
    const auto shown = s.wait_picture(
        [&](const Picture& p) { return p == composed || (c.uncomposed != nullptr && p == uncomposed); });
    ASSERT_TRUE(shown) << "the character was not echoed"
                       << (c.uncomposed != nullptr ? ", nor the plain keys" : "");
    EXPECT_TRUE(*shown == composed) << "the keys were echoed as \"" << c.uncomposed << "\", not composed";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Compose,
    ::testing::Values(ComposeCase{"GermanDeadCircumflexA", "de", {XK_dead_circumflex, XK_a}, 0x83, "^a"},
                      ComposeCase{"GermanDeadAcuteE", "de", {XK_dead_acute, XK_e}, 0x82, "e"},
                      ComposeCase{"MultiKeyOApostrophe",
                                  "us -option compose:ralt",
                                  {XK_Multi_key, XK_o, XK_apostrophe},
                                  0xA2,
                                  "o'"},
                      // No compose, but beyond Latin-1: only the input method reads it.
                      ComposeCase{"GreekAlpha", "gr", {XK_Greek_alpha}, 0xE0, nullptr}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace e2e
