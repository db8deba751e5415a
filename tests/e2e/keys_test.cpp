// The key commands as a user tries them: symmetry, ribbon length, speed range,
// color, freeze and the title screen, each checked on the window's pixels.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <vector>

#include "e2e_test.h"

namespace e2e {
namespace {

double mean_lit(Session& s, int samples) {
    double sum = 0;
    for (int i = 0; i < samples; ++i) {
        const auto p = s.grab();
        if (!p) return -1;
        sum += lit_count(*p);
        sleep_for(milliseconds(100));
    }
    return sum / samples;
}

// ---- symmetry -------------------------------------------------------------

struct SymmetryCase {
    const char* keys;
    bool left_right;
    bool top_bottom;
};

void PrintTo(const SymmetryCase& c, std::ostream* out) { *out << c.keys; }

class Symmetry : public ::testing::TestWithParam<SymmetryCase> {};

void expect_mirrored(const Picture& p, Axis axis, bool mirrored, const char* name) {
    const double match = mirror_match(p, axis);
    std::printf("%s: %.4f of %d lit pixels mirrored\n", name, match, lit_count(p));
    if (mirrored) {
        // Only the few pixels where a mirrored erase cut the line drawn just
        // before it may differ.
        EXPECT_GT(match, 0.99) << name << " should be mirrored; " << lit_count(p) << " lit";
    } else {
        EXPECT_LT(match, 0.5) << name << " should not be mirrored";
    }
}

TEST_P(Symmetry, MirrorsTheRibbonOnceRefilledAndNoLongerWhenToggledOff) {
    const SymmetryCase c = GetParam();
    START_PROGRAM(s);
    ASSERT_TRUE(s.start_animation());
    const auto plain = s.wait_picture([](const Picture& p) { return lit_count(p) >= 1500; });
    ASSERT_TRUE(plain);
    expect_mirrored(*plain, Axis::kLeftRight, false, "left-right before the key");
    expect_mirrored(*plain, Axis::kTopBottom, false, "top-bottom before the key");

    s.x().type(c.keys);
    // The default ribbon of 50 lines has grown back: 50 frames after the key
    // was read, a frame or two after it was typed.
    ASSERT_TRUE(s.wait_changes(52));
    for (int i = 0; i < 4; ++i) {
        const auto p = s.grab();
        ASSERT_TRUE(p);
        ASSERT_GE(lit_count(*p), 1000);
        expect_mirrored(*p, Axis::kLeftRight, c.left_right, "left-right");
        expect_mirrored(*p, Axis::kTopBottom, c.top_bottom, "top-bottom");
        sleep_for(milliseconds(150));
    }

    s.x().type(c.keys);
    ASSERT_TRUE(s.wait_changes(12));  // ten frames since the key was read
    const auto off = s.wait_picture([](const Picture& p) { return lit_count(p) >= 1000; });
    ASSERT_TRUE(off);
    expect_mirrored(*off, Axis::kLeftRight, false, "left-right toggled off");
    expect_mirrored(*off, Axis::kTopBottom, false, "top-bottom toggled off");
}

INSTANTIATE_TEST_SUITE_P(Keys, Symmetry,
                         ::testing::Values(SymmetryCase{"h", true, false}, SymmetryCase{"v", false, true},
                                           SymmetryCase{"hv", true, true}),
                         [](const auto& test) { return std::string(test.param.keys); });

// ---- ribbon length --------------------------------------------------------

TEST(Keys, ZeroGivesAShortRibbonAndNineALongOne) {
    START_PROGRAM(s);
    ASSERT_TRUE(s.start_animation());
    s.x().type("0");
    ASSERT_TRUE(s.wait_changes(12));  // ten frames since the key was read: the ribbon is full
    const double short_ribbon = mean_lit(s, 5);
    s.x().type("9");
    ASSERT_TRUE(s.wait_changes(101));
    const double long_ribbon = mean_lit(s, 5);
    std::printf("lit pixels: %.0f with 10 lines, %.0f with 99\n", short_ribbon, long_ribbon);
    ASSERT_GT(short_ribbon, 0);
    EXPECT_GT(long_ribbon, 3 * short_ribbon)
        << "10 lines lit " << short_ribbon << " pixels, 99 lines " << long_ribbon;
}

// ---- speed range ------------------------------------------------------------

struct Point {
    int x, y;
};
struct Ends {
    double seconds;  // when the frame was seen
    Point a, b;
    bool one_frame;  // every pixel the change added lies on the line a-b: one frame, none missed
};

// Distance from p to the segment a-b, squared.
double distance_squared(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
    double t = length == 0 ? 0 : ((p.x - a.x) * dx + (p.y - a.y) * dy) / length;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return ex * ex + ey * ey;
}

// The end points of the line a frame added: the two pixels farthest apart
// among those lit in `now` that showed something else in `before`.
std::optional<Ends> newest_line(const Picture& before, const Picture& now, double seconds) {
    std::vector<Point> added;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (now.at(x, y) != 0 && now.at(x, y) != before.at(x, y)) added.push_back({x, y});
        }
    }
    if (added.size() < 2) return std::nullopt;
    Ends best{seconds, added[0], added[0], false};
    long far = -1;
    for (size_t i = 0; i < added.size(); ++i) {
        for (size_t j = i + 1; j < added.size(); ++j) {
            const long dx = added[i].x - added[j].x, dy = added[i].y - added[j].y;
            if (dx * dx + dy * dy > far) {
                far = dx * dx + dy * dy;
                best.a = added[i];
                best.b = added[j];
            }
        }
    }
    // Two or more frames between the pictures add two or more lines side by side.
    best.one_frame = true;
    for (const Point& p : added)
        best.one_frame = best.one_frame && distance_squared(p, best.a, best.b) <= 2.25;
    return best;
}

// The newest line of every frame shown until `done` says the frames seen so far
// are enough, or until `deadline`.
std::vector<Ends> follow_frames(Session& s, Clock::time_point deadline,
                                const std::function<bool(const std::vector<Ends>&)>& done) {
    std::vector<Ends> frames;
    const auto start = Clock::now();
    std::optional<Picture> last = s.grab();
    while (last && Clock::now() < deadline && !done(frames)) {
        const auto p = s.grab();
        if (!p) break;
        if (!(*p == *last)) {
            if (auto ends = newest_line(*last, *p, seconds_since(start))) frames.push_back(*ends);
            last = p;
        }
        sleep_for(milliseconds(3));
    }
    return frames;
}

// Whether both end points moved `step` pixels (give or take one) along x and
// along y from one frame to the next; nullopt when either picture came more
// than one frame after the one before it. Judged on the pictures, not on the
// time between grabs, which a loaded machine stretches.
std::optional<bool> moving_by(const Ends& p, const Ends& q, int step) {
    if (!p.one_frame || !q.one_frame) return std::nullopt;
    auto moved_by = [step](Point from, Point to) {
        auto ok = [step](int d) { return std::abs(std::abs(d) - step) <= 1; };
        return ok(to.x - from.x) && ok(to.y - from.y);
    };
    return (moved_by(p.a, q.a) && moved_by(p.b, q.b)) || (moved_by(p.a, q.b) && moved_by(p.b, q.a));
}

// How many consecutive frames were seen, among the last `last_pairs` (0: all),
// and the share of them in which both end points moved by `step`.
struct Share {
    int pairs = 0;
    double moving = 0;
};
Share share_moving_by(const std::vector<Ends>& frames, int step, int last_pairs = 0) {
    Share share;
    int moving = 0;
    for (size_t i = frames.size(); i > 1 && (last_pairs == 0 || share.pairs < last_pairs); --i) {
        const auto moved = moving_by(frames[i - 2], frames[i - 1], step);
        if (!moved) continue;
        ++share.pairs;
        moving += *moved;
    }
    if (share.pairs > 0) share.moving = static_cast<double>(moving) / share.pairs;
    return share;
}

TEST(Keys, ISetsTheSpeedsAtTheNextChangeAndTwiceResetsThemToSeven) {
    START_PROGRAM(s);
    ASSERT_TRUE(s.wait_title());
    // 63 -> 127 -> 7: the next change of speeds, when frame 100 begins, sets
    // every increment to 7, so both end points then move 7 pixels along each
    // axis. Typed right after the Enter, the two keys are read in the first
    // frame. A frame lasts at least one step of the clock, so frame 100 begins
    // 5.4 s after the Enter at the soonest, however the machine runs; until
    // then the speeds of the first change (2, -4, 7 and -3 from the fixed
    // random sequence) move no end point by 7 along both axes.
    s.x().tap(XK_Return);
    const auto entered = Clock::now();
    s.x().type("ii");
    ASSERT_TRUE(s.wait_picture([](const Picture& p) { return title_gone(p) && animated(p); }));
    const auto first_lap =
        follow_frames(s, entered + milliseconds(5300), [](const std::vector<Ends>&) { return false; });
    const Share before = share_moving_by(first_lap, 7);
    if (before.pairs > 0) {
        EXPECT_LT(before.moving, 0.25) << "the first 100 frames keep the speeds of the first change";
    } else {
        std::printf("no two consecutive frames seen before frame 100 could begin: first lap not judged\n");
    }

    // From then on 20 consecutive frames, most of them moving by 7 (a bounce
    // turns a track round on its own frame). The exact frame the speeds change
    // in is the unit tests' to check: here frames may come late.
    sleep_for(std::chrono::duration_cast<milliseconds>(entered + milliseconds(5500) - Clock::now()));
    // The speeds stay 7 from then on, so a loaded machine may take its time to
    // catch 20 frames that follow one another.
    const auto later =
        follow_frames(s, Clock::now() + 3 * kPictureTimeout, [](const std::vector<Ends>& frames) {
            const Share last = share_moving_by(frames, 7, 20);
            return last.pairs == 20 && last.moving > 0.6;
        });
    const Share after = share_moving_by(later, 7, 20);
    std::printf("moving 7 px: %.2f of %d frame pairs before, %.2f of the last %d after\n", before.moving,
                before.pairs, after.moving, after.pairs);
    EXPECT_EQ(after.pairs, 20) << "too few consecutive frames seen";
    EXPECT_GT(after.moving, 0.6) << "of the last " << after.pairs << " frame pairs";
}

// ---- color ------------------------------------------------------------------

TEST(Keys, CGivesEveryPixelOfTheBatchColorANewShade) {
    START_PROGRAM(s);
    ASSERT_TRUE(s.start_animation());
    ASSERT_TRUE(s.wait_picture([](const Picture& p) { return lit_count(p) >= 1000; }));

    // The color that turned into the new shade is known from the last picture
    // before it: most of its pixels are the new shade's now. When the key was
    // read in the first frame of a batch and that batch's first line was not
    // caught before the remap, the last picture holds none of the remapped
    // index, and the key is tried again.
    constexpr int kTries = 5;
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        std::optional<Picture> before = s.grab();
        ASSERT_TRUE(before);
        std::set<uint32_t> seen(before->rgb.begin(), before->rgb.end());
        s.x().type("c");
        std::optional<Picture> after;
        uint32_t shade = 0;
        const bool changed = wait_until(
            [&] {
                auto p = s.grab();
                if (!p) return false;
                for (uint32_t v : p->rgb) {
                    if (seen.count(v) == 0 && default_index(v) < 0) {
                        shade = v;
                        after = p;
                        return true;
                    }
                }
                for (uint32_t v : p->rgb) seen.insert(v);
                before = p;
                return false;
            },
            kPictureTimeout, milliseconds(2));
        ASSERT_TRUE(changed) << "no new color appeared after c";

        std::map<uint32_t, int> was;
        for (size_t i = 0; i < after->rgb.size(); ++i) {
            if (after->rgb[i] == shade && before->rgb[i] != 0) ++was[before->rgb[i]];
        }
        uint32_t old = 0;
        int most = 0;
        for (const auto& [rgb, n] : was) {
            if (n > most) {
                most = n;
                old = rgb;
            }
        }
        const int old_before = most > 0 ? count_color(*before, old) : 0;
        std::printf("try %d: %d of %d pixels of 0x%06x became 0x%06x\n", attempt, most, old_before, old,
                    shade);
        if (most == 0 || 2 * most < old_before) continue;  // the remapped index was not in the picture before

        EXPECT_EQ(count_color(*after, old), 0) << "every pixel of the index changed at once";
        sleep_for(milliseconds(1500));
        const auto later = s.grab();
        ASSERT_TRUE(later);
        EXPECT_EQ(count_color(*later, old), 0) << "the new shade stays with its index";
        EXPECT_GT(count_color(*later, shade), 0);
        return;
    }
    ADD_FAILURE() << "in " << kTries << " tries of c, the remapped color was never seen before the remap";
}

// ---- freeze and title ---------------------------------------------------------

TEST(Keys, FFreezesThePictureUntilEnterAndEchoesWhatIsTyped) {
    START_PROGRAM(s);
    ASSERT_TRUE(s.start_animation());
    s.x().type("f");
    const auto frozen = s.wait_still(milliseconds(600));
    ASSERT_TRUE(frozen) << "f should pause the animation";
    for (int i = 0; i < 10; ++i) {
        sleep_for(milliseconds(100));
        const auto p = s.grab();
        ASSERT_TRUE(p);
        ASSERT_EQ(differing_pixels(*p, *frozen), 0) << "the picture moved during the pause";
    }

    // What is typed is echoed at the text position, the top left after the title.
    s.x().type("x");
    const auto echoed =
        s.wait_picture([](const Picture& p) { return glyph_lit_in(p, 0, 0, 'x', kTextGray); });
    ASSERT_TRUE(echoed) << "no 'x' echoed in the top left cell";
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (x >= 8 || y >= 16) {
                ASSERT_EQ(echoed->at(x, y), frozen->at(x, y)) << "outside the echo at " << x << "," << y;
            }
        }
    }

    s.x().type("\n");
    const auto moving = s.wait_change(*echoed);
    ASSERT_TRUE(moving) << "Enter should end the pause";
    EXPECT_TRUE(s.wait_change(*moving));
}

TEST(Keys, SpaceShowsTheTitleScreenAndEnterResumes) {
    START_PROGRAM(s);
    ASSERT_TRUE(s.start_animation());
    s.x().tap(XK_space);
    ASSERT_TRUE(s.wait_title()) << "Space should show the title screen";
    EXPECT_EQ(s.child().output(), title_output() + title_output());
    sleep_for(milliseconds(500));
    const auto waiting = s.grab();
    ASSERT_TRUE(waiting);
    EXPECT_EQ(differing_pixels(*waiting, title_picture()), 0) << "the title screen waits for Enter";

    s.x().tap(XK_Return);
    EXPECT_TRUE(s.wait_picture([](const Picture& p) { return title_gone(p) && animated(p); }));
}

}  // namespace
}  // namespace e2e
