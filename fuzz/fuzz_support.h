// Shared pieces of the fuzz targets: a reader that turns the fuzz input into
// small numbers, and the check that stops the run on a broken invariant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

// Reads the input front to back; past the end every read gives 0.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    bool empty() const { return p_ == end_; }
    size_t left() const { return static_cast<size_t>(end_ - p_); }
    uint8_t byte() { return p_ == end_ ? 0 : *p_++; }
    uint16_t u16() {
        uint16_t lo = byte();
        return static_cast<uint16_t>(lo | byte() << 8);
    }
    // Up to `max` bytes, fewer when the input ends first.
    size_t take(uint8_t* out, size_t max) {
        size_t n = left() < max ? left() : max;
        for (size_t i = 0; i < n; ++i) out[i] = p_[i];
        p_ += n;
        return n;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

[[noreturn]] inline void fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
    std::abort();
}

}  // namespace fuzz

#define FUZZ_CHECK(cond)                                      \
    do {                                                      \
        if (!(cond)) ::fuzz::fail(#cond, __FILE__, __LINE__); \
    } while (0)
