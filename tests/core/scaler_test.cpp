// Scaling the picture into an output of any pitch: the first write whole,
// later ones exactly where the screen marked changes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "core/scaler.h"
#include "core/screen.h"

namespace {

uint8_t pattern(int x, int y) { return static_cast<uint8_t>((x * 7 + y * 3 + x / 5) & 15); }

constexpr uint32_t kGuard = 0xDEADBEEF;
constexpr int kMargin = 3;

using Masks = std::array<uint16_t, core::kScreenHeight>;
constexpr uint16_t kAll = core::kAllSegments;

Masks all_segments() {
    Masks m;
    m.fill(kAll);
    return m;
}

Masks marks_of(const core::Screen& s) {
    Masks m;
    std::copy(std::begin(s.changed_segments), std::end(s.changed_segments), m.begin());
    return m;
}

// An output surface wider and taller than the scaled picture, filled with a
// guard value, with the picture placed kMargin pixels in from the top left.
// The two pixel formats: 0xRRGGBB, and red, green, blue, alpha in byte order.
enum class Format { kRgb888, kRgba };

struct Output {
    int scale, pitch, rows;
    Format format;
    std::vector<uint32_t> pixels;
    core::Shown shown{};

    explicit Output(std::tuple<int, Format> param)
        : scale(std::get<0>(param)),
          pitch(core::kScreenWidth * scale + 2 * kMargin + 1),
          rows(core::kScreenHeight * scale + 2 * kMargin),
          format(std::get<1>(param)),
          pixels(static_cast<size_t>(pitch) * rows, kGuard) {}

    uint32_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * pitch + x]; }
    uint32_t* picture() { return &at(kMargin, kMargin); }
    void fill_guard() { std::fill(pixels.begin(), pixels.end(), kGuard); }
    core::Box refresh(core::Screen& s) {
        return format == Format::kRgba ? core::screen_to_rgba_scaled(s, shown, picture(), pitch, scale)
                                       : core::screen_to_rgb888_scaled(s, shown, picture(), pitch, scale);
    }

    // Every block of a segment in written shows the palette color of its screen
    // pixel; every other pixel, inside the picture or around it, still holds
    // the guard. Compares whole rows, and reports a few pixels of the first
    // rows that differ.
    uint32_t color_of(int32_t entry) const {
        return format == Format::kRgba ? core::palette_to_rgba(entry) : core::palette_to_rgb888(entry);
    }

    void expect_shows(const core::Screen& s, const Masks& written = all_segments()) {
        std::vector<uint32_t> want(static_cast<size_t>(pitch));
        int wrong = 0, built = -2;  // the screen row want was built for; -1 outside the picture
        for (int y = 0; y < rows && wrong < 5; ++y) {
            const int py = (y - kMargin) / scale;
            const bool picture_row = y >= kMargin && py < core::kScreenHeight;
            const int row_key = picture_row ? py : -1;
            for (int x = 0; x < pitch && row_key != built; ++x) {
                const int px = (x - kMargin) / scale;
                const bool inside = picture_row && x >= kMargin && px < core::kScreenWidth;
                want[x] = inside && (written[py] & core::segment_bit(px)) != 0
                              ? color_of(s.palette[s.pixels[py][px]])
                              : kGuard;
            }
            built = row_key;
            if (std::memcmp(&at(0, y), want.data(), want.size() * sizeof want[0]) == 0) continue;
            for (int x = 0; x < pitch && wrong < 5; ++x) {
                if (at(x, y) == want[x]) continue;
                ++wrong;
                ADD_FAILURE() << "at (" << x << ", " << y << "): " << std::hex << at(x, y)
                              << " != " << want[x];
            }
        }
    }
};

void expect_box(const core::Box& box, const core::Box& want) {
    EXPECT_EQ(box.left, want.left);
    EXPECT_EQ(box.top, want.top);
    EXPECT_EQ(box.right, want.right);
    EXPECT_EQ(box.bottom, want.bottom);
}

class ScreenToRgb888Scaled : public testing::TestWithParam<std::tuple<int, Format>> {
protected:
    void SetUp() override {
        core::screen_reset(screen);
        for (int y = 0; y < core::kScreenHeight; ++y) {
            for (int x = 0; x < core::kScreenWidth; ++x) screen.pixels[y][x] = pattern(x, y);
        }
        core::screen_remap(screen, 9, 1 + 2 * 256 + 3 * 65536);
    }
    static core::Screen screen;
};

core::Screen ScreenToRgb888Scaled::screen;

// Scales 1 to 4 are unrolled, 5 takes the general path; each in both formats.
INSTANTIATE_TEST_SUITE_P(Scales, ScreenToRgb888Scaled,
                         testing::Combine(testing::Values(1, 2, 3, 4, 5),
                                          testing::Values(Format::kRgb888, Format::kRgba)));

TEST(PaletteToRgba, RedInTheLowestByteAndOpaque) {
    EXPECT_EQ(core::palette_to_rgba(0), 0xff000000u);
    EXPECT_EQ(core::palette_to_rgba(63), 0xff0000ffu);          // red
    EXPECT_EQ(core::palette_to_rgba(63 * 256), 0xff00ff00u);    // green
    EXPECT_EQ(core::palette_to_rgba(63 * 65536), 0xffff0000u);  // blue
    EXPECT_EQ(core::palette_to_rgba(42 + 21 * 256), 0xff0055aau);
}

TEST_P(ScreenToRgb888Scaled, FirstWriteMakesEachPixelABlockAndTouchesNothingElse) {
    Output out(GetParam());
    core::screen_forget_changes(screen);  // an output not yet written is written whole anyway
    const core::Box box = out.refresh(screen);
    out.expect_shows(screen);
    expect_box(box, {0, 0, core::kScreenWidth - 1, core::kScreenHeight - 1});
    EXPECT_EQ(marks_of(screen), Masks{});
}

TEST_P(ScreenToRgb888Scaled, LaterWritesCoverExactlyTheMarkedSegmentsAndClearTheirMarks) {
    struct Mark {
        int row;
        uint16_t segments;
    };
    struct Case {
        const char* name;
        std::vector<Mark> marks;
        core::Box box;
    };
    const Case cases[] = {
        {"nothing marked", {}, {core::kScreenWidth, core::kScreenHeight, -1, -1}},
        {"both ends of a row, runs and a whole row",
         {{17, 0x201}, {200, 0x030}, {201, 0x16D}, {479, kAll}},
         {0, 17, 639, 479}},
        {"inside the picture", {{100, 0x004}, {150, 0x028}}, {128, 100, 383, 150}},
        {"top left corner", {{0, 0x001}}, {0, 0, 63, 0}},
    };
    Output out(GetParam());
    out.refresh(screen);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        out.fill_guard();
        Masks marked{};
        for (const Mark& m : c.marks) marked[m.row] = m.segments;
        // New pixels everywhere, though only the marked segments are to be
        // written: the marks, not the pixels, say what changed. A marked
        // segment whose pixels are back to what it showed is written too.
        for (int y = 0; y < core::kScreenHeight; ++y) {
            for (int x = 0; x < core::kScreenWidth; ++x) {
                uint8_t& pixel = screen.pixels[y][x];
                pixel = static_cast<uint8_t>((pixel + 1) & 15);
            }
            screen.changed_segments[y] = marked[y];
        }
        const core::Box box = out.refresh(screen);
        expect_box(box, c.box);
        out.expect_shows(screen, marked);
        EXPECT_EQ(marks_of(screen), Masks{});
    }
}

TEST_P(ScreenToRgb888Scaled, NewPaletteOrUnknownOutputIsWrittenWhole) {
    Output out(GetParam());
    out.refresh(screen);
    const core::Box whole{0, 0, core::kScreenWidth - 1, core::kScreenHeight - 1};

    // A new palette color reaches every block of that index, and the others are
    // written too: the marks alone cannot tell which blocks showed that index.
    out.fill_guard();
    core::screen_remap(screen, 9, 63);
    expect_box(out.refresh(screen), whole);
    out.expect_shows(screen);
    EXPECT_EQ(marks_of(screen), Masks{});

    // An output that no longer shows what was written is written whole.
    out.fill_guard();
    out.shown.valid = false;
    expect_box(out.refresh(screen), whole);
    out.expect_shows(screen);
}

TEST_P(ScreenToRgb888Scaled, CoreDrawingShowsAfterTheNextWrite) {
    Output out(GetParam());
    out.refresh(screen);
    core::screen_set_origin(screen, 320, 240);
    core::screen_set_color(screen, 12);
    core::screen_move_to(screen, -320, -240);
    core::screen_line_to(screen, 319, 239);
    core::screen_line_to(screen, 100, -200);
    core::screen_draw_text(screen, "abc\n", 4);
    core::screen_erase_char(screen);  // back to the last cell of the row above
    out.refresh(screen);
    out.expect_shows(screen);
    core::screen_clear(screen);
    out.refresh(screen);
    out.expect_shows(screen);
}

}  // namespace
