/*
 * Measures 640 x 480 pictures and produces the title screen the tests expect. The color, symmetry
 * and cell checks scan 0xRRGGBB values, where 0 is unlit, and the cell checks take their glyphs
 * from the embedded font. render_texts draws through the core screen functions, so expected
 * pictures need no second renderer. write_png builds the PNG chunks itself and leaves compression
 * and checksums to zlib.
 */
#include "picture.h"

#include <zlib.h>

#include <cstdio>
#include <memory>

#include "core/font.h"
#include "core/screen.h"

namespace e2e {

namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

uint32_t to_rgb888(int r, int g, int b) {
    // Adding 31, just under half of 63, rounds to the nearest value: 21 gives 5386 / 63 = 85
    // (0x55), 42 gives 170 (0xAA) and 63 gives 255.
    auto c = [](int v) { return static_cast<uint32_t>((v * 255 + 31) / 63); };
    return c(r) << 16 | c(g) << 8 | c(b);
}

std::string spaces(int n) { return std::string(static_cast<size_t>(n), ' '); }

}  // namespace

const std::array<uint32_t, 16>& default_colors() {
    // The position is the palette index. Entry 6 breaks the pattern with its green at 21 instead
    // of 42, which makes it brown (0xAA5500) and not dark yellow.
    static const std::array<uint32_t, 16> colors = {
        to_rgb888(0, 0, 0),    to_rgb888(0, 0, 42),   to_rgb888(0, 42, 0),   to_rgb888(0, 42, 42),
        to_rgb888(42, 0, 0),   to_rgb888(42, 0, 42),  to_rgb888(42, 21, 0),  to_rgb888(42, 42, 42),
        to_rgb888(21, 21, 21), to_rgb888(21, 21, 63), to_rgb888(21, 63, 21), to_rgb888(21, 63, 63),
        to_rgb888(63, 21, 21), to_rgb888(63, 21, 63), to_rgb888(63, 63, 21), to_rgb888(63, 63, 63)};
    return colors;
}

int default_index(uint32_t rgb) {
    const auto& colors = default_colors();
    for (int i = 0; i < 16; ++i) {
        if (colors[i] == rgb) return i;
    }
    return -1;
}

int lit_count(const Picture& p) {
    int n = 0;
    for (uint32_t v : p.rgb) n += v != 0;
    return n;
}

int differing_pixels(const Picture& a, const Picture& b) {
    int n = 0;
    // The bound comes from `a` alone, so `b` must hold at least as many pixels; a Picture starts
    // out with all 640 x 480.
    for (size_t i = 0; i < a.rgb.size(); ++i) n += a.rgb[i] != b.rgb[i];
    return n;
}

int non_default_pixels(const Picture& p) {
    int n = 0;
    // Black is entry 0 of the defaults, so unlit pixels do not count here.
    for (uint32_t v : p.rgb) n += default_index(v) < 0;
    return n;
}

int count_color(const Picture& p, uint32_t rgb) {
    int n = 0;
    for (uint32_t v : p.rgb) n += v == rgb;
    return n;
}

double mirror_match(const Picture& p, Axis axis, int slack) {
    int lit = 0;
    int matched = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t v = p.at(x, y);
            if (v == 0) continue;
            ++lit;
            // The mirror axis runs through column 320, which maps to itself: column 1 pairs with
            // 639, while column 0 maps to 640, outside the picture.
            const int mx = axis == Axis::kLeftRight ? kWidth - x : x;
            const int my = axis == Axis::kLeftRight ? y : kHeight - y;
            bool found = false;
            for (int dy = -slack; dy <= slack && !found; ++dy) {
                for (int dx = -slack; dx <= slack && !found; ++dx) {
                    // With slack 1 this tries the 3 x 3 pixels around the mirror point. The range
                    // check comes before at(), which does not check its arguments.
                    const int nx = mx + dx, ny = my + dy;
                    found = nx >= 0 && nx < kWidth && ny >= 0 && ny < kHeight && p.at(nx, ny) == v;
                }
            }
            matched += found;
        }
    }
    // A black picture scores 0.0, which avoids dividing by zero and keeps a blank window from
    // passing as symmetric.
    return lit == 0 ? 0.0 : static_cast<double>(matched) / lit;
}

int cell_mismatch(const Picture& p, int col, int row, unsigned char ch, uint32_t color) {
    int n = 0;
    for (int dy = 0; dy < kCellHeight; ++dy) {
        const uint8_t bits = core::kFont8x16[ch][dy];
        for (int dx = 0; dx < kCellWidth; ++dx) {
            // The highest bit is the leftmost pixel: dx 0 tests 0x80 and dx 7 tests 0x01.
            const bool on = (bits & (0x80 >> dx)) != 0;
            // Column 34 of row 1 starts at pixel (272, 16). Stray pixels outside the glyph count
            // as well as missing ones. The cell must lie on the screen, so columns run from 0 to
            // 79 and rows from 0 to 29.
            n += p.at(col * kCellWidth + dx, row * kCellHeight + dy) != (on ? color : 0u);
        }
    }
    return n;
}

bool glyph_lit_in(const Picture& p, int col, int row, unsigned char ch, uint32_t color) {
    for (int dy = 0; dy < kCellHeight; ++dy) {
        const uint8_t bits = core::kFont8x16[ch][dy];
        for (int dx = 0; dx < kCellWidth; ++dx) {
            // Pixels outside the glyph are ignored, so the text may have other drawing behind it;
            // for a glyph with no lit pixels the result is true whatever the cell shows.
            if ((bits & (0x80 >> dx)) == 0) continue;
            if (p.at(col * kCellWidth + dx, row * kCellHeight + dy) != color) return false;
        }
    }
    return true;
}

const std::vector<std::string>& title_texts() {
    static const std::vector<std::string> texts = {
        "\n" + spaces(34) + "KAVORT\n\n\n\n\n",
        spaces(13) + "i      changes maximum increment 7,15,31,63,127,7 and so on\n",
        spaces(12) + "0-9     changes lenghth of tail 10-99\n",
        spaces(13) + "h      toggles horizontal symmetry\n",
        spaces(13) + "v      toggles vertical symmetry\n",
        spaces(13) + "c      changes current color to a random color\n",
        spaces(11) + "<esc>    exits the program immediately\n",
        spaces(10) + "<space>   returns to this title screen\n\n\n\n",
        spaces(24) + "hit enter to start / restart\n",
    };
    return texts;
}

std::string title_output() {
    std::string all;
    for (const auto& t : title_texts()) all += t;
    return all;
}

Picture render_texts(const std::vector<std::string>& texts) {
    auto screen = std::make_unique<core::Screen>();
    core::screen_reset(*screen);
    for (const auto& t : texts) core::screen_draw_text(*screen, t.data(), t.size());
    Picture p;
    core::screen_to_rgb888(*screen, p.rgb.data(), kWidth);
    // Clears the top byte, so that pixels compare equal to plain 0xRRGGBB values whatever the
    // conversion leaves there.
    for (uint32_t& v : p.rgb) v &= 0xFFFFFF;
    return p;
}

bool write_png(const Picture& p, const std::string& path) { return write_png(p.rgb, kWidth, kHeight, path); }

bool write_png(const std::vector<uint32_t>& rgb, int width, int height, const std::string& path) {
    // Each row is a filter byte (0, none) and then its RGB triplets.
    std::vector<unsigned char> raw;
    // For 640 x 480 this is 480 * (1 + 1920) = 922080 bytes.
    raw.reserve(static_cast<size_t>(height) * (1 + static_cast<size_t>(width) * 3));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            const uint32_t v = rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + x];
            raw.push_back(static_cast<unsigned char>(v >> 16));
            raw.push_back(static_cast<unsigned char>(v >> 8));
            raw.push_back(static_cast<unsigned char>(v));
        }
    }
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        return false;
    }
    // compress2 has replaced the upper bound in packed_size with the real length; without the cut
    // the IDAT chunk would carry unused bytes after the stream.
    packed.resize(packed_size);

    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!f) return false;
    auto put32 = [&](std::vector<unsigned char>& out, uint32_t v) {
        // PNG stores its numbers with the high byte first: 640 becomes 00 00 02 80.
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
    };
    auto chunk = [&](const char* type, const std::vector<unsigned char>& data) {
        std::vector<unsigned char> out;
        put32(out, static_cast<uint32_t>(data.size()));
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), data.begin(), data.end());
        // The checksum covers the type and the data but not the length, hence the 4 bytes skipped
        // at the front.
        const uLong crc = crc32(0, out.data() + 4, static_cast<uInt>(out.size() - 4));
        put32(out, static_cast<uint32_t>(crc));
        return std::fwrite(out.data(), 1, out.size(), f.get()) == out.size();
    };
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    put32(header, static_cast<uint32_t>(width));
    put32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter set, no interlace
    // The && chain writes the parts in the order PNG requires and stops at the first write that
    // fails.
    return std::fwrite(kSignature, 1, 8, f.get()) == 8 && chunk("IHDR", header) && chunk("IDAT", packed) &&
           chunk("IEND", {});
}

}  // namespace e2e
