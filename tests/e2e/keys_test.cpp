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
    const double near = mirror_match(p, axis, 1);
    std::printf("%s: %.4f of %d lit pixels mirrored, %.4f within a pixel\n", name, match, lit_count(p), near);
    if (mirrored) {
        // A line and its mirror image may round half-way points apart, and a
        // mirrored erase may cut the line drawn just before it: a few pixels
        // match only a neighbour of their mirror image, or none.
        EXPECT_GT(near, 0.99) << name << " should be mirrored; " << lit_count(p) << " lit";
    } else {
        EXPECT_LT(match, 0.5) << name << " should not be mirrored";
    }
}

// The picture held by the f pause, which Enter ends. A picture grabbed while
// the animation runs may be one the program is still presenting: a present
// sends the changed rectangles one by one, and the X server may answer a grab
// between two of them, so the picture may be half of one frame and half of the
// next.
std::optional<Picture> paused_picture(Session& s) {
    s.x().type("f");
    return s.wait_still(milliseconds(300));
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
    // The default ribbon of 50 lines grows back mirrored in the 50 frames after
    // the key was read, a frame or two after it was typed; meanwhile the lines
    // drawn before it are erased unmirrored, cutting holes in the new mirrored
    // lines that those lines keep until they are erased in turn. 100 frames
    // after the key the picture is mirrored through and through.
    ASSERT_TRUE(s.wait_changes(102));
    for (int i = 0; i < 4; ++i) {
        const auto p = paused_picture(s);
        ASSERT_TRUE(p);
        ASSERT_GE(lit_count(*p), 1000);
        expect_mirrored(*p, Axis::kLeftRight, c.left_right, "left-right");
        expect_mirrored(*p, Axis::kTopBottom, c.top_bottom, "top-bottom");
        s.x().tap(XK_Return);
        sleep_for(milliseconds(150));
    }

    s.x().type(c.keys);
    ASSERT_TRUE(s.wait_changes(12));  // ten frames since the key was read
    ASSERT_TRUE(s.wait_picture([](const Picture& p) { return lit_count(p) >= 1000; }));
    const auto off = paused_picture(s);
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

// Whether both end points moved `step` pixels a frame (give or take one) along
// x and along y between two pictures whose newest lines are known, k frames
// apart for some k of 1 to 8, read from the distances themselves (the frames
// in between may have gone by unseen; the speeds before frame 100 give no k);
// nullopt when either newest line is not known. Judged on the pictures, not
// on the time between grabs, which a loaded machine stretches.
std::optional<bool> moving_by(const Ends& p, const Ends& q, int step) {
    if (!p.one_frame || !q.one_frame) return std::nullopt;
    auto moved_by = [step](Point from, Point to, int k) {
        auto ok = [step, k](int d) { return std::abs(std::abs(d) - k * step) <= k; };
        return ok(to.x - from.x) && ok(to.y - from.y);
    };
    for (int k = 1; k <= 8; ++k) {
        if ((moved_by(p.a, q.a, k) && moved_by(p.b, q.b, k)) ||
            (moved_by(p.a, q.b, k) && moved_by(p.b, q.a, k))) {
            return true;
        }
    }
    return false;
}

// How many pairs of pictures with known newest lines, one after the other,
// were seen, and the share of them in which both end points moved by `step`.
struct Share {
    int pairs = 0;
    double moving = 0;
};
Share share_moving_by(const std::vector<Ends>& frames, int step) {
    Share share;
    int moving = 0;
    const Ends* last = nullptr;
    for (const Ends& f : frames) {
        if (!f.one_frame) continue;
        if (last != nullptr) {
            ++share.pairs;
            moving += *moving_by(*last, f, step) ? 1 : 0;
        }
        last = &f;
    }
    if (share.pairs > 0) share.moving = static_cast<double>(moving) / share.pairs;
    return share;
}

// Pictures exactly one frame apart however loaded the machine: in the f pause
// the picture holds still, and an f sent in one burst with the Enter that ends
// the pause waits in the key queue until the next frame (the pause outlasted
// the frame it began in), which the program draws and then pauses in. A
// picture taken before the program got to the pause shows no change or more
// than one frame's, which the newest-line test leaves out.
std::vector<Ends> paused_frames(Session& s, int count) {
    std::vector<Ends> frames;
    const auto start = Clock::now();
    std::optional<Picture> last = paused_picture(s);
    for (int i = 0; last && i < count; ++i) {
        s.x().tap_burst({XK_Return, XK_f}, 2);
        const auto p = s.wait_still(milliseconds(300));
        if (!p) break;
        if (auto ends = newest_line(*last, *p, seconds_since(start))) frames.push_back(*ends);
        last = p;
    }
    s.x().tap(XK_Return);
    return frames;
}

// Frames stepped through the pause after the speeds were reset, and the pairs
// of them needed to judge the reset by; a machine too loaded to show that many
// is tried again with a fresh program.
constexpr int kPausedFrames = 24;
constexpr int kPairsToJudge = 12;
constexpr int kSpeedTries = 3;

TEST(Keys, ISetsTheSpeedsAtTheNextChangeAndTwiceResetsThemToSeven) {
    // 63 -> 127 -> 7: the next change of speeds, when frame 100 begins, sets
    // every increment to 7, so both end points then move 7 pixels along each
    // axis a frame. The changes after it keep each increment within one of 7
    // until frame 300 at the soonest (+7 stays 7, -7 may become -6 at each
    // change). Typed right after the Enter, the two keys are read in the first
    // frame. A frame lasts at least one step of the clock, so frame 100 begins
    // 5.49 s after the Enter at the soonest and frame 300 16.48 s after it;
    // 7 s after the Enter a program that kept time is at frame 127, so the
    // frames stepped from there through the pause lie between 100 and 300
    // unless the program fell a quarter behind the clock. Until frame 100 the
    // speeds of the first change (2, -4, 7 and -3 from the fixed random
    // sequence) move no end point by a multiple of 7 along both axes.
    Share before, after;
    for (int attempt = 1; attempt <= kSpeedTries; ++attempt) {
        START_PROGRAM(s);
        ASSERT_TRUE(s.wait_title());
        s.x().tap(XK_Return);
        const auto entered = Clock::now();
        s.x().type("ii");
        ASSERT_TRUE(s.wait_picture([](const Picture& p) { return title_gone(p) && animated(p); }));
        before = share_moving_by(
            follow_frames(s, entered + milliseconds(5400), [](const std::vector<Ends>&) { return false; }),
            7);
        sleep_for(std::chrono::duration_cast<milliseconds>(entered + milliseconds(7000) - Clock::now()));
        after = share_moving_by(paused_frames(s, kPausedFrames), 7);
        std::printf("try %d: moving 7 px a frame: %.2f of %d pairs before frame 100, %.2f of %d after\n",
                    attempt, before.moving, before.pairs, after.moving, after.pairs);
        if (after.pairs >= kPairsToJudge) break;
    }
    if (before.pairs > 0) {
        EXPECT_LT(before.moving, 0.25) << "the first 100 frames keep the speeds of the first change";
    }
    // Nearly every pair moves by 7, and without the reset hardly any would: a
    // bounce in a frame turns a track round, and on a slow start the first
    // pairs may still come from before frame 100. The exact frame the speeds
    // change in is the unit tests' to check.
    ASSERT_GE(after.pairs, kPairsToJudge) << "too few frames seen in " << kSpeedTries << " tries";
    EXPECT_GT(after.moving, 0.6) << "of " << after.pairs << " pairs after frame 100";
}

// ---- color ------------------------------------------------------------------

TEST(Keys, CGivesEveryPixelOfTheBatchColorANewShade) {
    START_PROGRAM(s);
    ASSERT_TRUE(s.start_animation());
    ASSERT_TRUE(s.wait_picture([](const Picture& p) { return lit_count(p) >= 1000; }));

    // The color that turned into the new shade is known from the last picture
    // before it: nearly all of its pixels are the new shade's now. When the
    // key was read in the first frame of a batch and that batch's first line
    // was not caught before the remap, or the batch ended between the two
    // pictures, the last picture shows no color that turned as a whole, and
    // the key is tried again.
    constexpr int kTries = 8;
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
        // The remapped index's pixels all turn; another color's turn only where
        // new lines of the index covered them while frames went by unseen.
        if (old_before < 20 || 10 * most < 9 * old_before) continue;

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
