// Esc and Ctrl+C are the keys the user's layout names so, wherever they are
// on the keyboard: with Caps Lock and Esc swapped, and on Dvorak, where the
// key that types c is where a US keyboard has I.
#include <ostream>
#include <string>

#include "e2e_test.h"

namespace e2e {
namespace {

struct LayoutCase {
    const char* name;
    const char* layout;  // setxkbmap arguments
    // The key: a key symbol, which the layout puts on some key, with Ctrl or
    // without; or, when `key_name` is set, the key at that place whatever it types.
    unsigned long keysym;
    bool ctrl;
    const char* key_name;
    bool ends;
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, EndsTheProgramOnlyByTheKeysItNamesEscAndC) {
    const LayoutCase c = GetParam();
    SessionSetup setup;
    setup.prepare = [&](const std::string& display) { return set_keyboard_layout(display, c.layout); };
    Session s(KAVORT_PROGRAM, setup);
    ASSERT_TRUE(s.ok()) << s.error();
    ASSERT_TRUE(s.start_animation());

    if (c.key_name != nullptr) {
        const auto code = s.x().key_named(c.key_name);
        ASSERT_TRUE(code) << "no key " << c.key_name;
        s.x().tap_key(*code);
    } else if (c.ctrl) {
        s.x().tap_with(XK_Control_L, c.keysym);
    } else {
        s.x().tap(c.keysym);
    }

    if (c.ends) {
        const auto status = s.child().wait_exit(milliseconds(30000));
        ASSERT_TRUE(status) << "still running after the key";
        EXPECT_EQ(*status, 0) << "standard error: " << s.child().errors();
        return;
    }
    // Once the key is handled, a key that ends the program at once has done
    // so, and Esc does within a batch: ten frames.
    ASSERT_TRUE(s.x().wait_events_handled(s.window(), kPictureTimeout))
        << "the key was not handled; " << (s.child().running() ? "still running" : "the program ended");
    EXPECT_TRUE(s.wait_changes(25)) << "the animation stopped";
    EXPECT_TRUE(s.child().running()) << "the key ended the program";
}

constexpr char kSwapped[] = "us -option caps:swapescape";
constexpr char kDvorak[] = "us -variant dvorak";

INSTANTIATE_TEST_SUITE_P(Keys, Layout,
                         ::testing::Values(
                             // The Caps Lock key is Esc now, and the Esc key is Caps Lock.
                             LayoutCase{"SwappedEscapeEscapeOnCapsLockEnds", kSwapped, XK_Escape, false,
                                        nullptr, true},
                             LayoutCase{"SwappedEscapeTheEscKeyDoesNot", kSwapped, 0, false, "ESC", false},
                             LayoutCase{"SwappedEscapeCtrlCEnds", kSwapped, XK_c, true, nullptr, true},
                             LayoutCase{"DvorakEscapeEnds", kDvorak, XK_Escape, false, nullptr, true},
                             LayoutCase{"DvorakCtrlCEnds", kDvorak, XK_c, true, nullptr, true},
                             // j is where a US keyboard has C.
                             LayoutCase{"DvorakCtrlJDoesNot", kDvorak, XK_j, true, nullptr, false}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace e2e
