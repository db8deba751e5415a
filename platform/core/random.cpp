/*
 * Steps the caller's state modulo 2^32, then returns bits 16..30.
 */
#include "core/random.h"

namespace core {

int16_t random15_next(uint32_t& state) {
    state = state * 214013u + 2531011u;
    return static_cast<int16_t>((state >> 16) & 32767);
}

}  // namespace core
