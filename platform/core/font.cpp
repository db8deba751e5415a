// The code page 437 side of the embedded font: which byte stands for a code
// point. The glyphs and the byte-to-code-point table are generated at build
// time (font_data.cpp).
#include "core/font.h"

namespace core {

int16_t unicode_to_cp437(uint32_t code_point) {
    if (code_point < 128) return static_cast<int16_t>(code_point);
    for (int b = 128; b < 256; ++b)
        if (kCp437ToUnicode[b] == code_point) return static_cast<int16_t>(b);
    return -1;
}

}  // namespace core
