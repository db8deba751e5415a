// What the window shows the desktop of itself: its icon.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e_test.h"

namespace e2e {
namespace {

// The committed window icon (a binary PPM) as 0xAARRGGBB pixels, opaque.
std::optional<Icon> read_ppm_icon(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    if (!(in >> magic >> width >> height >> maxval) || magic != "P6" || maxval != 255) return std::nullopt;
    in.get();
    const std::vector<unsigned char> rgb{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
    if (width <= 0 || height <= 0 || rgb.size() != static_cast<size_t>(width) * height * 3)
        return std::nullopt;
    Icon icon{width, height, {}};
    for (size_t i = 0; i < rgb.size(); i += 3) {
        icon.argb.push_back(0xff000000u | static_cast<uint32_t>(rgb[i]) << 16 |
                            static_cast<uint32_t>(rgb[i + 1]) << 8 | rgb[i + 2]);
    }
    return icon;
}

TEST(Window, HasTheProgramsOwnIcon) {
    const std::optional<Icon> want = read_ppm_icon(KAVORT_WINDOW_ICON);
    ASSERT_TRUE(want) << "cannot read " << KAVORT_WINDOW_ICON;
    START_PROGRAM(s);
    ASSERT_TRUE(s.wait_title());
    const std::optional<Icon> icon = s.x().window_icon(s.window());
    ASSERT_TRUE(icon) << "the window has no _NET_WM_ICON";
    ASSERT_EQ(icon->width, want->width);
    ASSERT_EQ(icon->height, want->height);
    int differing = 0;
    for (size_t i = 0; i < want->argb.size(); ++i) differing += icon->argb[i] != want->argb[i];
    EXPECT_EQ(differing, 0) << "of " << want->argb.size() << " icon pixels differ from "
                            << KAVORT_WINDOW_ICON;
}

}  // namespace
}  // namespace e2e
