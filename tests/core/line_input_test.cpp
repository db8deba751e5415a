#include "core/line_input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/font.h"
#include "screen_fixture.h"

namespace {

using core_test::cell_shows;
using core_test::make_screen;

// Feeds the codes; returns how many of them ended the line.
int feed(core::LineBuffer& b, core::Screen& s, const std::string& codes) {
    int ended = 0;
    for (unsigned char c : codes) ended += core::line_feed_key(b, c, s);
    return ended;
}

std::string take_all(core::LineBuffer& b) {
    std::string out;
    while (core::line_has_char(b)) out += char(core::line_take_char(b));
    return out;
}

TEST(ConsoleLine, TypedLineWithBackspaceIsEchoedAndHandedOutWithItsLineEnd) {
    auto s = make_screen();
    core::LineBuffer b{};
    core::screen_draw_text(*s, "> ", 2);
    EXPECT_EQ(feed(b, *s, "\x08"), 0);  // nothing to erase: the prompt stays
    EXPECT_TRUE(cell_shows(*s, 0, 0, '>'));
    EXPECT_EQ(feed(b, *s, "abx\x08"), 0);
    EXPECT_FALSE(core::line_has_char(b));  // nothing is handed out before Enter
    EXPECT_TRUE(cell_shows(*s, 4, 0, ' '));
    EXPECT_EQ(feed(b, *s, "c\r"), 1);
    EXPECT_TRUE(cell_shows(*s, 2, 0, 'a'));
    EXPECT_TRUE(cell_shows(*s, 3, 0, 'b'));
    EXPECT_TRUE(cell_shows(*s, 4, 0, 'c'));
    EXPECT_EQ(s->text_row, 1);  // Enter moved the text position to the next line
    EXPECT_EQ(s->text_column, 0);
    EXPECT_EQ(take_all(b), "abc\n");
}

TEST(ConsoleLine, OneLetterThenItsLineEnd) {
    auto s = make_screen();
    core::LineBuffer b{};
    feed(b, *s, "q\r");
    ASSERT_TRUE(core::line_has_char(b));
    EXPECT_EQ(core::line_take_char(b), 'q');
    ASSERT_TRUE(core::line_has_char(b));
    EXPECT_EQ(core::line_take_char(b), '\n');
    EXPECT_FALSE(core::line_has_char(b));
    // Keys fed while a line is still being handed out do not join it.
    feed(b, *s, "xy\r");
    EXPECT_EQ(core::line_take_char(b), 'x');
    feed(b, *s, "z\r");
    EXPECT_EQ(take_all(b), "y\n");
    // The next line starts empty.
    feed(b, *s, "k\r");
    EXPECT_EQ(take_all(b), "k\n");
}

TEST(ConsoleLine, HoldsAt127CharactersAndKeepsEchoInStep) {
    auto s = make_screen();
    core::LineBuffer b{};
    feed(b, *s, std::string(130, 'x'));
    EXPECT_TRUE(cell_shows(*s, 46, 1, 'x'));  // 80 + 47 = 127 cells
    EXPECT_TRUE(cell_shows(*s, 47, 1, ' '));
    // Backspace across the wrapped row erases what was typed, cell for cell.
    feed(b, *s, std::string(48, '\x08'));
    EXPECT_EQ(s->text_row, 0);
    EXPECT_EQ(s->text_column, 79);
    EXPECT_TRUE(cell_shows(*s, 0, 1, ' '));
    EXPECT_TRUE(cell_shows(*s, 79, 0, ' '));
    EXPECT_TRUE(cell_shows(*s, 78, 0, 'x'));
    feed(b, *s, std::string(60, 'y') + "\r");
    const std::string line = take_all(b);
    EXPECT_EQ(line, std::string(79, 'x') + std::string(48, 'y') + "\n");
}

TEST(ConsoleLine, ExtendedKeysAndControlCodesAreSkipped) {
    auto s = make_screen();
    core::LineBuffer b{};
    // 0 then 72 (Up; also 'H') and 0 then 75 (Left; also 'K'); Tab, Esc, Ctrl+A, 127.
    const std::string codes(
        "\0\x48"
        "a\0\x4b"
        "b\t\x1b\x01\x7f"
        "\x82\xff\r",
        13);
    EXPECT_EQ(feed(b, *s, codes), 1);
    EXPECT_EQ(take_all(b), "ab\x82\xff\n");
    EXPECT_TRUE(cell_shows(*s, 2, 0, 0x82));
    EXPECT_EQ(s->text_row, 1);
    // An extended key whose scan code is 13 does not end the line.
    EXPECT_EQ(feed(b, *s, std::string("\0\r", 2)), 0);
    EXPECT_EQ(feed(b, *s, "\r"), 1);
    EXPECT_EQ(take_all(b), "\n");
}

// The window console: keys come from the queue as they were typed, and what
// was typed after Enter stays there for read_key.
TEST(ConsoleLine, FedFromTheKeyQueueUpToTheLineEnd) {
    auto s = make_screen();
    core::LineBuffer b{};
    core::KeyQueue q{};
    const auto push = [&q](const std::string& codes) {
        for (unsigned char c : codes) ASSERT_TRUE(core::key_queue_push(q, &c, 1));
    };
    push("ab");
    EXPECT_FALSE(core::line_feed_keys(b, q, *s));  // no Enter yet: wait for more
    EXPECT_TRUE(core::key_queue_empty(q));
    push("\rxy");
    EXPECT_TRUE(core::line_feed_keys(b, q, *s));
    EXPECT_TRUE(cell_shows(*s, 1, 0, 'b'));
    EXPECT_FALSE(cell_shows(*s, 0, 1, 'x'));  // not typed into the console
    // The finished line is handed out first; the keys behind it are untouched.
    EXPECT_TRUE(core::line_feed_keys(b, q, *s));
    EXPECT_EQ(take_all(b), "ab\n");
    ASSERT_FALSE(core::key_queue_empty(q));
    EXPECT_EQ(core::key_queue_pop(q), 'x');
    EXPECT_EQ(core::key_queue_pop(q), 'y');
    EXPECT_FALSE(core::line_feed_keys(b, q, *s));
}

TEST(StreamInput, BytesAsTheyComeAndEndOfInputIsSticky) {
    for (long end : {0L, -1L}) {  // end of input, or a read error
        core::StreamInput in{};
        EXPECT_FALSE(core::stream_has_char(in));
        const uint8_t first[] = {'a', 'b', '\n'};
        core::stream_fill(in, first, 3);
        std::string got;
        while (core::stream_has_char(in) && got.size() < 2) got += char(core::stream_take_char(in));
        const uint8_t more[] = {'c', 0};
        core::stream_fill(in, more, 2);  // joins the unread '\n'
        while (core::stream_has_char(in)) got += char(core::stream_take_char(in));
        EXPECT_EQ(got, std::string("ab\nc\0", 5));

        core::stream_fill(in, nullptr, end);
        EXPECT_TRUE(core::stream_has_char(in));  // answers at once
        EXPECT_EQ(core::stream_take_char(in), -1);
        core::stream_fill(in, first, 3);  // nothing comes after the end
        for (int i = 0; i < 3; ++i) EXPECT_EQ(core::stream_take_char(in), -1);
    }
}

TEST(StreamInput, HighBytesAreNotMistakenForTheEnd) {
    core::StreamInput in{};
    const uint8_t bytes[] = {0xff, 0x80};
    core::stream_fill(in, bytes, 2);
    EXPECT_EQ(core::stream_take_char(in), 0xff);
    EXPECT_EQ(core::stream_take_char(in), 0x80);
    EXPECT_FALSE(core::stream_has_char(in));
}

}  // namespace
