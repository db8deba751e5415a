// The embedded 8 x 16 font, indexed by code page 437 byte. The data is
// generated at build time from GNU Unifont.
#pragma once

#include <cstdint>

namespace core {

// Row r of glyph c; bit 7 is the leftmost pixel.
extern const uint8_t kFont8x16[256][16];
// The Unicode code point that each code page 437 byte stands for.
extern const uint32_t kCp437ToUnicode[256];
// The code page 437 byte of a code point, or -1 when it has none. ASCII maps to itself.
int16_t unicode_to_cp437(uint32_t code_point);

}  // namespace core
