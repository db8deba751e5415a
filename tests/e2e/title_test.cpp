// The title screen: its nine texts on the window and on standard output, and
// the line of input that ends it, typed or piped in.
#include <string>

#include "e2e_test.h"

namespace e2e {
namespace {

// Each lit glyph cell against the embedded font, light gray on black.
void expect_text_at(const Picture& p, int col, int row, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        EXPECT_EQ(
            cell_mismatch(p, col + static_cast<int>(i), row, static_cast<unsigned char>(text[i]), kTextGray),
            0)
            << "cell " << col + i << "," << row << " should show '" << text[i] << "'";
    }
}

TEST(TitleScreen, ShowsTheNineTextsInTheWindowAndOnStandardOutput) {
    START_PROGRAM(s);
    std::optional<Picture> shown = s.wait_picture([](const Picture& p) { return p == title_picture(); });
    if (!shown) shown = s.grab();
    ASSERT_TRUE(shown);
    EXPECT_EQ(differing_pixels(*shown, title_picture()), 0)
        << "the window should show the title texts and nothing else";
    // The name on text row 2 from column 35, the prompt on row 17 from column 25.
    expect_text_at(*shown, 34, 1, "KAVORT");
    expect_text_at(*shown, 24, 16, "hit enter to start / restart");
    expect_text_at(*shown, 13, 6, "i      changes maximum increment");
    EXPECT_EQ(s.child().output(), title_output());
    EXPECT_TRUE(s.child().running());
}

TEST(TitleScreen, EnterStartsLinesInDefaultColorsThatKeepChanging) {
    START_PROGRAM(s);
    ASSERT_TRUE(s.start_animation()) << "no lines after Enter";
    EXPECT_EQ(s.child().output(), title_output()) << "the animation prints nothing";

    // Over three batches (36 changes of the picture, each a frame of its own):
    // every picture in default colors and the batch color changing.
    int changes = 0, off_palette = 0;
    bool seen_color[16] = {};
    std::optional<Picture> last = s.grab();
    ASSERT_TRUE(last);
    const bool moving = wait_until(
        [&] {
            auto p = s.grab();
            if (!p || *p == *last) return false;
            ++changes;
            off_palette += non_default_pixels(*p);
            for (uint32_t v : p->rgb) seen_color[default_index(v) & 15] = true;
            last = std::move(p);
            return changes >= 36;
        },
        kPictureTimeout, milliseconds(10));
    EXPECT_TRUE(moving) << "the picture changed " << changes << " times";
    EXPECT_EQ(off_palette, 0) << "pixels outside the default palette";
    int colors = 0;
    for (int i = 1; i < 16; ++i) colors += seen_color[i];
    EXPECT_GE(colors, 2) << "a new batch color every ten frames";
}

TEST(TitleScreen, PipedLineStartsTheAnimationWithoutAKeystroke) {
    START_PROGRAM(s, Child::Input::kPipe);
    ASSERT_TRUE(s.wait_title()) << "the title screen waits for its line";
    ASSERT_TRUE(s.child().write_input("\n"));
    const auto running = s.wait_picture([](const Picture& p) { return title_gone(p) && animated(p); });
    EXPECT_TRUE(running) << "the piped line should end the title screen";
    EXPECT_EQ(s.child().output(), title_output());
    EXPECT_TRUE(s.child().running());
}

}  // namespace
}  // namespace e2e
