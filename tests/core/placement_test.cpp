// Placing the picture in an output of any size.
#include <gtest/gtest.h>

#include "core/placement.h"

namespace {

using core::fit_picture;
using core::place_picture;
using core::Placement;

struct PlaceCase {
    int width, height;
    Placement expected;
};

void expect_placement(const Placement& p, const PlaceCase& c) {
    EXPECT_EQ(p.x, c.expected.x);
    EXPECT_EQ(p.y, c.expected.y);
    EXPECT_EQ(p.width, c.expected.width);
    EXPECT_EQ(p.height, c.expected.height);
    EXPECT_EQ(p.scale, c.expected.scale);
    EXPECT_LE(p.x + p.width, c.width);
    EXPECT_LE(p.y + p.height, c.height);
}

TEST(PlacePicture, WholeMultiplesCentredOrFittedAtFourToThree) {
    const PlaceCase cases[] = {
        {640, 480, {0, 0, 640, 480, 1}},       {1280, 960, {0, 0, 1280, 960, 2}},
        {1279, 960, {319, 240, 640, 480, 1}},   // one pixel short of 2x
        {1920, 1080, {320, 60, 1280, 960, 2}},  // borders on all sides
        {2560, 1440, {320, 0, 1920, 1440, 3}}, {1000, 800, {180, 160, 640, 480, 1}},
        {900, 400, {183, 0, 533, 400, 0}},  // below 1x: bars left and right
        {400, 900, {0, 300, 400, 300, 0}},  // below 1x: bars above and below
        {320, 240, {0, 0, 320, 240, 0}},       {1, 1, {0, 0, 1, 0, 0}},
    };
    for (const PlaceCase& c : cases) {
        const Placement p = place_picture(c.width, c.height);
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        expect_placement(p, c);
    }
}

TEST(FitPicture, FourToThreeAtAnyScaleCentred) {
    const PlaceCase cases[] = {
        {640, 480, {0, 0, 640, 480, 0}},     {1920, 1080, {240, 0, 1440, 1080, 0}},
        {1280, 1024, {0, 32, 1280, 960, 0}}, {2560, 1600, {213, 0, 2133, 1600, 0}},
        {1300, 975, {0, 0, 1300, 975, 0}},  // 4:3 already, no whole multiple
        {900, 400, {183, 0, 533, 400, 0}},   {400, 900, {0, 300, 400, 300, 0}},
    };
    for (const PlaceCase& c : cases) {
        const Placement p = fit_picture(c.width, c.height);
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        expect_placement(p, c);
    }
}

}  // namespace
