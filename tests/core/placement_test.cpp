// Placing the picture in an output of any size.
#include <gtest/gtest.h>

#include "core/placement.h"

namespace {

struct PlaceCase {
    int width, height;
    core::Placement expected;
};

void expect_placement(const core::Placement& p, const PlaceCase& c) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    EXPECT_EQ(p.x, c.expected.x);
    EXPECT_EQ(p.y, c.expected.y);
    EXPECT_EQ(p.width, c.expected.width);
    EXPECT_EQ(p.height, c.expected.height);
    EXPECT_EQ(p.scale, c.expected.scale);
}

TEST(PlacePicture, LargestFourToThreeCentredWholeMultiplesExactly) {
    const PlaceCase cases[] = {
        {640, 480, {0, 0, 640, 480, 1}},
        {1280, 960, {0, 0, 1280, 960, 2}},
        {1366, 768, {171, 0, 1024, 768, 0}},  // fullscreen on a laptop: fills the height
        {1920, 1080, {240, 0, 1440, 1080, 0}},
        {2560, 1440, {320, 0, 1920, 1440, 3}},
        {1279, 960, {1, 1, 1276, 957, 0}},   // one pixel short of 2x
        {1000, 800, {0, 25, 1000, 750, 0}},  // taller than 4:3: bars above and below
        {640, 400, {54, 0, 532, 399, 0}},    // a screen smaller than the picture
        {3, 3, {1, 1, 0, 0, 0}},             // no room at all
        {40000, 30000, {15904, 11928, 8192, 6144, 0}},
    };
    for (const PlaceCase& c : cases) expect_placement(core::place_picture(c.width, c.height), c);
}

TEST(PlaceWholeMultiple, LargestWholeMultipleCentredElseFourToThree) {
    const PlaceCase cases[] = {
        {640, 480, {0, 0, 640, 480, 1}},       {1280, 960, {0, 0, 1280, 960, 2}},
        {1279, 960, {319, 240, 640, 480, 1}},   // one pixel short of 2x
        {1920, 1080, {320, 60, 1280, 960, 2}},  // borders on all sides
        {2560, 1440, {320, 0, 1920, 1440, 3}}, {1000, 800, {180, 160, 640, 480, 1}},
        {900, 400, {184, 0, 532, 399, 0}},  // below 1x: bars left and right
        {400, 900, {0, 300, 400, 300, 0}},  // below 1x: bars above and below
        {320, 240, {0, 0, 320, 240, 0}},
    };
    for (const PlaceCase& c : cases) expect_placement(core::place_whole_multiple(c.width, c.height), c);
}

struct WindowCase {
    const char* what;
    core::Rectangle area;
    core::Frame frame;
    core::Rectangle expected;
};

TEST(PlaceWindow, LargestWholeMultipleWithItsFrameCentredInTheWorkArea) {
    const WindowCase cases[] = {
        {"1080p, panel at the top", {0, 32, 1920, 1048}, {1, 1, 30, 1}, {319, 60, 1280, 960}},
        {"exactly 2x with the frame", {0, 0, 1282, 991}, {1, 1, 30, 1}, {0, 0, 1280, 960}},
        {"one pixel short of 2x", {0, 0, 1281, 991}, {1, 1, 30, 1}, {319, 240, 640, 480}},
        {"a second monitor to the right: 2x", {1920, 0, 2560, 1440}, {8, 8, 31, 8}, {2552, 220, 1280, 960}},
        {"smaller than the picture: 4:3", {0, 0, 600, 400}, {0, 0, 48, 16}, {76, 0, 448, 336}},
        {"no room: the minimum", {10, 20, 100, 50}, {1, 1, 30, 1}, {-21, -30, 160, 120}},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.what);
        const core::Rectangle got = core::place_window(c.area, c.frame);
        EXPECT_EQ(got.x, c.expected.x);
        EXPECT_EQ(got.y, c.expected.y);
        EXPECT_EQ(got.width, c.expected.width);
        EXPECT_EQ(got.height, c.expected.height);
    }
}

}  // namespace
