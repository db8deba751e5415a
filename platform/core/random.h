// The 15-bit linear congruential generator: s = s * 214013 + 2531011.
#pragma once

#include <cstdint>

namespace core {

inline constexpr uint32_t kRandomStart = 1;

int16_t random15_next(uint32_t& state);

}  // namespace core
