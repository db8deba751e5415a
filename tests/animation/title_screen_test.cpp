// The title screen: its nine texts byte for byte, then one character of input.
#include "animation_fixture.h"

namespace {

// One printed text, stored as counts so that long runs of blanks can be checked by eye. The title
// line {1, 34, "KAVORT", 5} stands for 1 + 34 + 6 + 5 = 46 bytes.
struct TitleLine {
    int leading_newlines, leading_spaces;
    const char* characters;
    int trailing_newlines;
};

// The screen's lines as leading newlines, leading spaces, characters and trailing newlines.
const TitleLine kTitle[] = {
    {1, 34, "KAVORT", 5},
    {0, 13, "i      changes maximum increment 7,15,31,63,127,7 and so on", 1},
    {0, 12, "0-9     changes lenghth of tail 10-99", 1},
    {0, 13, "h      toggles horizontal symmetry", 1},
    {0, 13, "v      toggles vertical symmetry", 1},
    {0, 13, "c      changes current color to a random color", 1},
    {0, 11, "<esc>    exits the program immediately", 1},
    {0, 10, "<space>   returns to this title screen", 4},
    {0, 24, "hit enter to start / restart", 1},
};

std::string expected_text(const TitleLine& l) {
    return std::string(l.leading_newlines, '\n') + std::string(l.leading_spaces, ' ') + l.characters +
           std::string(l.trailing_newlines, '\n');
}

TEST_F(AnimationTest, TitleScreenPrintsTheNineTextsThenReadsOneCharacter) {
    fake::type("\n");
    show_title_screen();

    std::vector<std::string> want{"clear_screen()"};
    for (const TitleLine& l : kTitle) {
        const std::string text = expected_text(l);
        // Formatting the expected text with fake::to_string leaves the quoting and the escaping of
        // newlines to the fake instead of repeating them here.
        want.push_back(fake::to_string(fake::Record{fake::Call::print_text, {0, 0, 0, 0}, 0, text}));
    }
    want.push_back("read_char()=10");
    want.push_back("clear_screen()");
    EXPECT_EQ(fake::trace(), want);

    // Every command description starts in column 21.
    const auto texts = fake::calls(fake::mask(fake::Call::print_text));
    ASSERT_EQ(texts.size(), 9u);
    // Texts 1 to 7 have no leading newline, so index 20 is column 21: 13 spaces, "i" and 6 spaces
    // put "changes" there.
    for (size_t i = 1; i <= 7; ++i) {
        EXPECT_EQ(texts[i].text[19], ' ') << texts[i].text;
        EXPECT_NE(texts[i].text[20], ' ') << texts[i].text;
    }
}

// Three bytes are typed and each call takes one, so the second title is answered at once by the
// 'b' left over from the first.
TEST_F(AnimationTest, TitleScreenTakesOneCharacterAndLeavesTheRest) {
    fake::type("ab\n");
    show_title_screen();
    EXPECT_EQ(fake::input_left(), 2u);
    show_title_screen();
    EXPECT_EQ(fake::input_left(), 1u);
    const auto reads = fake::trace(fake::mask(fake::Call::read_char));
    EXPECT_EQ(reads, (std::vector<std::string>{"read_char()=97", "read_char()=98"}));
}

// Nothing is typed, so read_char gives -1; the screen must still clear and return instead of
// asking again.
TEST_F(AnimationTest, TitleScreenReturnsAtEndOfInput) {
    show_title_screen();
    const auto calls = fake::trace();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "read_char()=-1");
    EXPECT_EQ(calls.back(), "clear_screen()");
}

}  // namespace
