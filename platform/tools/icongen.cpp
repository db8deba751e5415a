// Build-time tool: turns the committed window icon, a binary PPM (P6, 8 bits a
// channel), into a C++ array of 0xAARRGGBB pixels compiled into the program;
// or packs the committed PNG icons into one Windows icon file (.ico), each
// size as its PNG, as Windows Vista and later read them.
//
//   kavort_icongen <icon.ppm> <icon_data.cpp>
//   kavort_icongen --ico <icon.ico> <icon.png>...
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Reads one header number, skipping white space and # comments.
bool read_number(std::istream& in, int& value) {
    for (;;) {
        const int c = in.peek();
        if (c == '#') {
            std::string comment;
            std::getline(in, comment);
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            in.get();
        } else {
            break;
        }
    }
    return static_cast<bool>(in >> value);
}

void put16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>(value >> 8 & 0xff);
}

void put32(std::string& out, uint32_t value) {
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

// The icon directory (ICONDIR, one ICONDIRENTRY a size) followed by the PNGs.
int write_ico(const char* path, char** pngs, int count) {
    std::vector<std::string> images;
    std::string directory;
    put16(directory, 0);
    put16(directory, 1);  // an icon, not a cursor
    put16(directory, static_cast<unsigned>(count));
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(count);
    for (int i = 0; i < count; ++i) {
        std::ifstream in(pngs[i], std::ios::binary);
        std::string png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // The signature, then the IHDR chunk: length, type, width, height (big-endian).
        if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
            png.compare(12, 4, "IHDR") != 0) {
            std::fprintf(stderr, "kavort_icongen: %s is not a PNG\n", pngs[i]);
            return 1;
        }
        const auto be32 = [&png](size_t at) {
            return static_cast<uint32_t>(static_cast<unsigned char>(png[at])) << 24 |
                   static_cast<uint32_t>(static_cast<unsigned char>(png[at + 1])) << 16 |
                   static_cast<uint32_t>(static_cast<unsigned char>(png[at + 2])) << 8 |
                   static_cast<unsigned char>(png[at + 3]);
        };
        const uint32_t width = be32(16), height = be32(20);
        if (width == 0 || height == 0 || width > 256 || height > 256) {
            std::fprintf(stderr, "kavort_icongen: %s is %u x %u, an icon is 1 to 256 pixels a side\n",
                         pngs[i], width, height);
            return 1;
        }
        directory += static_cast<char>(width & 0xff);  // 0 stands for 256
        directory += static_cast<char>(height & 0xff);
        directory += '\0';  // no palette
        directory += '\0';
        put16(directory, 1);   // planes
        put16(directory, 32);  // bits a pixel
        put32(directory, static_cast<uint32_t>(png.size()));
        put32(directory, offset);
        offset += static_cast<uint32_t>(png.size());
        images.push_back(std::move(png));
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << directory;
    for (const std::string& png : images) out << png;
    out.close();
    if (!out) {
        std::fprintf(stderr, "kavort_icongen: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "--ico") return write_ico(argv[2], argv + 3, argc - 3);
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: kavort_icongen <icon.ppm> <icon_data.cpp>\n"
                     "       kavort_icongen --ico <icon.ico> <icon.png>...\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    if (!(in >> magic) || magic != "P6" || !read_number(in, width) || !read_number(in, height) ||
        !read_number(in, maxval) || maxval != 255 || width <= 0 || height <= 0 || width > 1024 ||
        height > 1024) {
        std::fprintf(stderr, "kavort_icongen: %s is not an 8-bit binary PPM of at most 1024 x 1024\n",
                     argv[1]);
        return 1;
    }
    in.get();  // the one white-space byte before the pixels
    const std::vector<unsigned char> rgb{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (rgb.size() != pixels * 3) {
        std::fprintf(stderr, "kavort_icongen: %s has %zu pixel bytes, not %zu\n", argv[1], rgb.size(),
                     pixels * 3);
        return 1;
    }

    std::ostringstream src;
    src << "// Generated by kavort_icongen from " << argv[1] << ". Do not edit.\n"
        << "#include <cstdint>\n\nnamespace sdl_backend {\n\n"
        << "extern const int kIconWidth = " << width << ";\n"
        << "extern const int kIconHeight = " << height << ";\n"
        << "extern const uint32_t kIconArgb[] = {\n";
    for (size_t i = 0; i < pixels; ++i) {
        const uint32_t argb = 0xff000000u | static_cast<uint32_t>(rgb[3 * i]) << 16 |
                              static_cast<uint32_t>(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
        char buf[16];
        std::snprintf(buf, sizeof buf, "0x%08x,", argb);
        src << (i % 8 == 0 ? "    " : " ") << buf << (i % 8 == 7 ? "\n" : "");
    }
    src << "};\n\n}  // namespace sdl_backend\n";

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << src.str();
    out.close();
    if (!out) {
        std::fprintf(stderr, "kavort_icongen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
