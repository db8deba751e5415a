// Writes what the desktop program's window shows of its title screen as a
// binary PPM, and what it wrote on standard output by then: the references
// the page's title screen and console are compared with. The
// real build/kavort runs in an Xvfb of its own; the picture is taken once it
// has text on it and stays the same for half a second.
#include <cstdio>
#include <string>

#include "session.h"

using namespace e2e;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <title.ppm> <output.txt>\n", argv[0]);
        return 2;
    }
    Session s(KAVORT_PROGRAM);
    if (!s.ok()) {
        std::fprintf(stderr, "%s\n", s.error().c_str());
        return 1;
    }
    std::optional<Picture> shown;
    const bool steady = wait_until(
        [&] {
            const auto first = s.grab();
            if (!first || lit_count(*first) == 0) return false;
            sleep_for(milliseconds(500));
            const auto second = s.grab();
            if (!second || !(*second == *first)) return false;
            shown = second;
            return true;
        },
        kPictureTimeout);
    if (!steady) {
        std::fprintf(stderr, "the window never showed a steady title screen\n");
        return 1;
    }
    FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) return 1;
    std::fprintf(out, "P6\n%d %d\n255\n", kWidth, kHeight);
    for (uint32_t v : shown->rgb) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 8),
                                      static_cast<unsigned char>(v)};
        std::fwrite(rgb, 1, 3, out);
    }
    bool written = std::fclose(out) == 0;
    FILE* text = std::fopen(argv[2], "wb");
    if (text == nullptr) return 1;
    const std::string output = s.child().output();
    written = std::fwrite(output.data(), 1, output.size(), text) == output.size() && written;
    return std::fclose(text) == 0 && written ? 0 : 1;
}
