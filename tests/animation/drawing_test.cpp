// Frame drawing: the erase and draw calls with their mirror copies, and the toggles.
#include "animation_fixture.h"
#include "display.h"

namespace {

struct Seg {
    int x1, y1, x2, y2, color;
};

struct FrameCase {
    int16_t horizontal, vertical;
    std::vector<Seg> segments;
};

void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << "horizontal " << c.horizontal << " vertical " << c.vertical;
}

class DrawFrameTest : public AnimationTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(DrawFrameTest, DrawsTheRowsInOrderKeepingDirection) {
    const FrameCase& c = GetParam();
    // Old line of slot 42 from (2, 3) to (1, 4); new line from (20, 30) to (10, 40).
    const int16_t old_values[4] = {1, 2, 3, 4};
    const int16_t new_values[4] = {10, 20, 30, 40};
    for (int k = 0; k < 4; ++k) {
        tracks.history[k][42] = old_values[k];
        tracks.history[k][0] = new_values[k];
    }
    drawing.horizontal_symmetry = c.horizontal;
    drawing.vertical_symmetry = c.vertical;
    draw_frame(42, 7);

    std::vector<std::string> want;
    for (const Seg& s : c.segments) add_segment(want, s.x1, s.y1, s.x2, s.y2, s.color);
    EXPECT_EQ(fake::trace(), want);
}

INSTANTIATE_TEST_SUITE_P(
    EachFlagCombination, DrawFrameTest,
    ::testing::Values(
        FrameCase{0, 0, {{2, 3, 1, 4, 0}, {20, 30, 10, 40, 7}}},
        FrameCase{1, 0, {{2, 3, 1, 4, 0}, {20, 30, 10, 40, 7}, {-2, 3, -1, 4, 0}, {-20, 30, -10, 40, 7}}},
        FrameCase{0, 1, {{2, 3, 1, 4, 0}, {20, 30, 10, 40, 7}, {2, -3, 1, -4, 0}, {20, -30, 10, -40, 7}}},
        FrameCase{1,
                  1,
                  {{2, 3, 1, 4, 0},
                   {20, 30, 10, 40, 7},
                   {-2, 3, -1, 4, 0},
                   {-20, 30, -10, 40, 7},
                   {2, -3, 1, -4, 0},
                   {20, -30, 10, -40, 7},
                   {-2, -3, -1, -4, 0},
                   {-20, -30, -10, -40, 7}}}));

TEST_F(AnimationTest, TogglesFlipTheFlagThenClear) {
    const std::vector<std::string> clear{"clear_screen()"};
    for (int16_t want : std::initializer_list<int16_t>{1, 0, 1}) {
        fake::clear_log();
        toggle_horizontal_symmetry();
        EXPECT_EQ(drawing.horizontal_symmetry, want);
        EXPECT_EQ(fake::trace(), clear);
    }
    for (int16_t want : std::initializer_list<int16_t>{1, 0}) {
        fake::clear_log();
        toggle_vertical_symmetry();
        EXPECT_EQ(drawing.vertical_symmetry, want);
        EXPECT_EQ(fake::trace(), clear);
    }
    EXPECT_EQ(drawing.horizontal_symmetry, 1);
}

// On the screen: the new line appears, and drawing the old one again in color 0
// removes it, also where it crossed a later line.
TEST_F(AnimationTest, EraseRemovesTheOldLineOnScreen) {
    set_video_mode(18);
    set_logical_origin(320, 240);
    draw_segment(-100, -50, 100, 50, 9);
    draw_segment(-100, 50, 100, -50, 4);  // crosses the first at the centre
    EXPECT_EQ(fake::pixel(320 - 100, 240 - 50), 9);
    EXPECT_EQ(fake::pixel(320 + 100, 240 + 50), 9);
    EXPECT_EQ(fake::pixel(320, 240), 4);
    draw_segment(-100, 50, 100, -50, 0);
    EXPECT_EQ(fake::pixel(320 - 100, 240 + 50), 0);
    EXPECT_EQ(fake::pixel(320, 240), 0);  // the crossing is cut out of the first line
    EXPECT_EQ(fake::pixel(320 - 100, 240 - 50), 9);
    // A segment with equal end points is one point.
    draw_segment(7, -7, 7, -7, 12);
    EXPECT_EQ(fake::pixel(327, 233), 12);
    EXPECT_EQ(fake::pixel(328, 233), 0);
    EXPECT_EQ(fake::pixel(327, 234), 0);
}

}  // namespace
