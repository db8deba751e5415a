// The key commands, one key at a time and inside the running program.
#include <sstream>

#include "animation_fixture.h"

namespace {

// Every field a key could change, for comparing before and after.
std::string records() {
    std::ostringstream s;
    s << "quit " << main_loop.quit_flag << " color " << main_loop.current_color << " tail "
      << tracks.tail_length << " max " << tracks.maximum_increment << " reset "
      << tracks.reset_increments_pending << " inc " << tracks.increment[0] << ',' << tracks.increment[1]
      << ',' << tracks.increment[2] << ',' << tracks.increment[3] << " head " << tracks.head_slot << " h "
      << drawing.horizontal_symmetry << " v " << drawing.vertical_symmetry;
    return s.str();
}

TEST_F(AnimationTest, DigitsSetTheTailLengthAndClear) {
    struct {
        int16_t code, want;
    } const cases[] = {{'9', 99}, {'0', 10}, {'0', 10}, {'1', 20}, {'5', 60}, {'8', 90}};
    for (const auto& c : cases) {
        fake::clear_log();
        handle_key(c.code);
        EXPECT_EQ(tracks.tail_length, c.want) << char(c.code);
        // Cleared even when the length does not change.
        EXPECT_EQ(fake::trace(), std::vector<std::string>{"clear_screen()"}) << char(c.code);
    }
}

TEST_F(AnimationTest, CodesOutsideTheTableDoNothing) {
    const std::string before = records();
    for (int16_t code :
         std::initializer_list<int16_t>{'H', 'V', 'C', 'I', 'F', 'Q', 'q', 13,  10,  0,   1,   26,  28,
                                        31,  33,  47,  58,  98,  100, 103, 106, 117, 119, 127, 155, 255}) {
        handle_key(code);
        EXPECT_EQ(records(), before) << "code " << code;
    }
    EXPECT_TRUE(fake::log().empty());
}

TEST_F(AnimationTest, LetterCommandsChangeTheirRecord) {
    handle_key('h');
    handle_key('v');
    handle_key('i');
    handle_key(27);
    EXPECT_EQ(drawing.horizontal_symmetry, 1);
    EXPECT_EQ(drawing.vertical_symmetry, 1);
    EXPECT_EQ(tracks.maximum_increment, 127);
    EXPECT_EQ(main_loop.quit_flag, 1);
    EXPECT_EQ(fake::trace(), (std::vector<std::string>{"clear_screen()", "clear_screen()"}));
}

TEST_F(AnimationTest, ColorKeyRemapsTheCurrentIndexFromRedGreenBlue) {
    main_loop.current_color = 5;
    fake::script_random({64 + 1, 128 + 2, 448 + 63, 3, 0, 32767});
    handle_key('c');
    handle_key('c');
    EXPECT_EQ(fake::trace(fake::mask(fake::Call::remap_palette)),
              (std::vector<std::string>{"remap_palette(5," + std::to_string(1 + 2 * 256 + 63 * 65536) + ")",
                                        "remap_palette(5," + std::to_string(3 + 63 * 65536) + ")"}));
    EXPECT_EQ(fake::screen().palette[5], 3 + 63 * 65536);
}

// A key pressed in the first frame, then Esc: the run's input calls.
struct InputCase {
    const char* name;
    int16_t key;
    const char* typed;  // buffered before the run; the title at start-up takes the first byte
    const char* line;   // entered when read_char would wait ("" for end of input)
    int16_t want_char;  // what the key's read_char returns
    int want_waits;     // how often read_char found nothing buffered
};

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class InputKeyTest : public AnimationTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(InputKeyTest, ReadsOneCharacterWaitingOnlyWhenNothingIsBuffered) {
    const InputCase& c = GetParam();
    fake::type(c.typed);
    int waits = 0;
    fake::on_read_char_wait([&] {
        ++waits;
        fake::type(c.line);
    });
    push_key_in_frame(c.key, 0);
    push_key_in_frame(27, 0);
    ASSERT_EQ(fake::run_program(), 0);

    const auto reads = fake::calls(fake::mask(fake::Call::read_char));
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[1].result, c.want_char);
    EXPECT_EQ(waits, c.want_waits);
    EXPECT_EQ(frame_starts().size(), 10u);
    const size_t titles = fake::count(fake::Call::print_text) / 9;
    EXPECT_EQ(titles, c.key == ' ' ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, InputKeyTest,
                         ::testing::Values(InputCase{"PauseBuffered", 'f', "\nx\n", "", 'x', 0},
                                           InputCase{"PauseWaitsForALine", 'f', "\n", "ok\n", 'o', 1},
                                           InputCase{"PauseAtEndOfInput", 'f', "\n", "", -1, 1},
                                           InputCase{"TitleBuffered", ' ', "ab\n", "", 'b', 0},
                                           InputCase{"TitleWaitsForEnter", ' ', "\n", "\n", '\n', 1},
                                           InputCase{"TitleAtEndOfInput", ' ', "\n", "", -1, 1},
                                           InputCase{"StartUpWaitsToo", 'f', "", "yz\n", 'z', 1}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(AnimationTest, ZeroOfAnExtendedKeyDoesNothingAndItsScanCodeActs) {
    fake::type("\n\n");
    // 0 then 50 (Alt+M) acts as the digit 2; 0 then 32 (Alt+D) as Space; 0 then 72 (Up) as 'H'.
    for (int16_t code : std::initializer_list<int16_t>{0, 50, 0, 32, 0, 72, 27}) push_key_in_frame(code, 0);
    ASSERT_EQ(fake::run_program(), 0);
    EXPECT_EQ(tracks.tail_length, 30);
    EXPECT_EQ(fake::count(fake::Call::print_text), 18u);  // the title twice
    EXPECT_EQ(drawing.horizontal_symmetry, 0);
}

}  // namespace
