// What the window shows the desktop of itself: its icon; the picture whole
// again after another window covered it or it was minimised and restored; and
// nothing drawn while it is minimised.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e_test.h"

namespace e2e {
namespace {

// The committed window icon (a binary PPM) as 0xAARRGGBB pixels, opaque.
std::optional<Icon> read_ppm_icon(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    if (!(in >> magic >> width >> height >> maxval) || magic != "P6" || maxval != 255) return std::nullopt;
    in.get();
    const std::vector<unsigned char> rgb{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
    if (width <= 0 || height <= 0 || rgb.size() != static_cast<size_t>(width) * height * 3)
        return std::nullopt;
    Icon icon{width, height, {}};
    for (size_t i = 0; i < rgb.size(); i += 3) {
        icon.argb.push_back(0xff000000u | static_cast<uint32_t>(rgb[i]) << 16 |
                            static_cast<uint32_t>(rgb[i + 1]) << 8 | rgb[i + 2]);
    }
    return icon;
}

TEST(Window, HasTheProgramsOwnIcon) {
    const std::optional<Icon> want = read_ppm_icon(KAVORT_WINDOW_ICON);
    ASSERT_TRUE(want) << "cannot read " << KAVORT_WINDOW_ICON;
    START_PROGRAM(s);
    ASSERT_TRUE(s.wait_title());
    const std::optional<Icon> icon = s.x().window_icon(s.window());
    ASSERT_TRUE(icon) << "the window has no _NET_WM_ICON";
    ASSERT_EQ(icon->width, want->width);
    ASSERT_EQ(icon->height, want->height);
    int differing = 0;
    for (size_t i = 0; i < want->argb.size(); ++i) differing += icon->argb[i] != want->argb[i];
    EXPECT_EQ(differing, 0) << "of " << want->argb.size() << " icon pixels differ from "
                            << KAVORT_WINDOW_ICON;
}

// A color no palette entry shows.
constexpr uint32_t kCoverColor = 0x123456;

// Paused with f the picture holds still, so the screen must show it exactly as
// it was once another window that lay over it is taken away, and once the
// window is minimised and restored: the server keeps none of the window's
// pixels for it, so the program draws all of them again. Read off the screen:
// the server may keep a window's pixels for its own reads of them.
TEST(Window, ThePausedPictureComesBackWholeAfterACoverAndAfterAMinimise) {
    START_PROGRAM(s);
    ASSERT_TRUE(s.start_animation());
    s.x().type("f");
    ASSERT_TRUE(s.wait_still(milliseconds(600))) << "f should pause the animation";
    const std::optional<Picture> paused = s.x().grab_shown(s.window());
    ASSERT_TRUE(paused) << "the window is not all on the screen";
    auto comes_back = [&](const char* after) {
        std::optional<Picture> seen;
        const bool back = wait_until(
            [&] {
                seen = s.x().grab_shown(s.window());
                return seen && *seen == *paused;
            },
            kPictureTimeout, milliseconds(20));
        EXPECT_TRUE(back) << "after " << after << ": "
                          << (seen ? std::to_string(differing_pixels(*seen, *paused)) + " pixels differ"
                                   : std::string("the window cannot be read"));
    };

    ASSERT_TRUE(s.x().cover(s.window(), kCoverColor)) << "the cover window never showed";
    const std::optional<Picture> covered = s.x().grab_shown(s.window());
    ASSERT_TRUE(covered);
    ASSERT_GT(count_color(*covered, kCoverColor), kWidth * kHeight * 9 / 10) << "the cover does not show";
    s.x().take_away_cover();
    comes_back("the cover was taken away");

    ASSERT_TRUE(s.x().hide(s.window())) << "the window was not minimised";
    ASSERT_TRUE(s.x().show(s.window())) << "the window was not restored";
    ASSERT_TRUE(s.x().focus(s.window()));
    comes_back("a minimise and restore");
    EXPECT_TRUE(s.child().running());
}

// While the window is minimised the animation goes on but writes nothing to
// it (every present puts an image on the window); restored, it draws again.
TEST(Window, NothingIsDrawnWhileMinimised) {
    START_PROGRAM(s);
    ImagePuts puts(s.display(), s.window());
    ASSERT_TRUE(puts.ok()) << "the X server records no requests (RECORD)";
    ASSERT_TRUE(s.start_animation());
    ASSERT_TRUE(wait_until([&] { return puts.count() >= 10; }, kPictureTimeout))
        << "the animation's presents were not seen: " << puts.count() << " image puts";

    ASSERT_TRUE(s.x().hide(s.window())) << "the window was not minimised";
    // Once the program answers a ping sent after the window was unmapped, it
    // has read the unmap: any present after that answer would be one to a
    // minimised window. The record keeps the order of the program's requests,
    // so the puts it made before the answer are left out, however late they
    // are recorded.
    puts.reset_at_ping_answer(s.x().next_ping_stamp());
    ASSERT_TRUE(s.x().wait_ping_answered(s.window(), kPictureTimeout));
    ASSERT_TRUE(wait_until([&] { return puts.ping_answer_recorded(); }, kPictureTimeout))
        << "the program's answer to the ping was not recorded";
    sleep_for(milliseconds(3000));  // some 55 frames
    EXPECT_EQ(puts.count(), 0) << "images put while the window was minimised";
    ASSERT_TRUE(s.child().running()) << s.child().errors();

    ASSERT_TRUE(s.x().show(s.window())) << "the window was not restored";
    EXPECT_TRUE(wait_until([&] { return puts.count() >= 10; }, kPictureTimeout))
        << "no presents after the window was restored: " << puts.count() << " image puts";
}

}  // namespace
}  // namespace e2e
