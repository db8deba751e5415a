// A 640 x 480 picture as the window shows it (0xRRGGBB per pixel), an image
// of any size, and what the tests and tools ask of a picture: lit pixels,
// palette colors, mirror symmetry, text cells, the expected title screen, and
// writing it out as PNG.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

inline constexpr int kWidth = 640;
inline constexpr int kHeight = 480;

struct Picture {
    std::vector<uint32_t> rgb = std::vector<uint32_t>(kWidth * kHeight, 0);

    uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * kWidth + x]; }
    uint32_t& at(int x, int y) { return rgb[static_cast<size_t>(y) * kWidth + x]; }
    bool lit(int x, int y) const { return at(x, y) != 0; }
    bool operator==(const Picture&) const = default;
};

// A window's pixels at its own size, 0xRRGGBB each.
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

// The sixteen colors a fresh 16-color screen shows, converted from 6 to 8 bits
// per component as (c * 255 + 31) / 63.
const std::array<uint32_t, 16>& default_colors();
// The default palette index showing `rgb`, or -1 when no default entry does.
int default_index(uint32_t rgb);
inline constexpr uint32_t kTextGray = 0xAAAAAA;  // index 7

int lit_count(const Picture& p);
int differing_pixels(const Picture& a, const Picture& b);
// Lit pixels whose color is not one of the default sixteen.
int non_default_pixels(const Picture& p);
int count_color(const Picture& p, uint32_t rgb);

enum class Axis {
    kLeftRight,  // column c against column 640 - c
    kTopBottom,  // row r against row 480 - r
};
// Share of lit pixels whose mirror image across the screen's centre has the
// same color, or with `slack` 1, a pixel next to it (a line and its mirror
// image may round half-way points differently). Pixels in column 0 (row 0)
// have no mirror and count as misses unless a neighbour matches.
double mirror_match(const Picture& p, Axis axis, int slack = 0);

// How the 8 x 16 cell at text column `col`, row `row` (both 0-based) compares
// with the embedded font's glyph for `ch` drawn in `color` on black: the
// number of pixels that differ.
int cell_mismatch(const Picture& p, int col, int row, unsigned char ch, uint32_t color);
// Pixels of the cell that are lit where the glyph is lit, in `color`.
bool glyph_lit_in(const Picture& p, int col, int row, unsigned char ch, uint32_t color);

// The nine texts of the title screen, each with its newlines and spaces.
const std::vector<std::string>& title_texts();
std::string title_output();  // the nine texts one after the other
// A fresh screen after these texts were printed on it, as the window shows it.
Picture render_texts(const std::vector<std::string>& texts);

// PNG, 8-bit RGB. False when the file cannot be written.
bool write_png(const Picture& p, const std::string& path);
// The same for width x height pixels of any size, row by row.
bool write_png(const std::vector<uint32_t>& rgb, int width, int height, const std::string& path);

}  // namespace e2e
