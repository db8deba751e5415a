#include "saver/saver_attract.h"

namespace saver {

namespace {

// splitmix64: a full-period sequence of well-mixed 64-bit numbers from any seed.
uint64_t next_random(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// An interval spread evenly over half to one and a half times the mean.
int64_t next_interval(Attract& a) {
    const uint64_t r = next_random(a.random) >> 11;  // 53 bits
    const double unit = static_cast<double>(r) / static_cast<double>(1ull << 53);
    const double mean = static_cast<double>(a.mean_ns);
    const int64_t interval = static_cast<int64_t>(mean * (0.5 + unit));
    return interval > 0 ? interval : 1;
}

}  // namespace

void attract_start(Attract& a, uint64_t seed, int64_t mean_ns, int64_t now_ns) {
    a.random = seed;
    a.mean_ns = mean_ns > 0 ? mean_ns : 0;
    a.next_ns = a.mean_ns > 0 ? now_ns + next_interval(a) : INT64_MAX;
}

int64_t attract_deadline(const Attract& a) { return a.next_ns; }

bool attract_due(Attract& a, int64_t now_ns, uint8_t* code) {
    if (a.mean_ns == 0 || now_ns < a.next_ns) return false;
    const uint64_t r = next_random(a.random);
    const uint8_t kind = kAttractKinds[r % sizeof kAttractKinds];
    *code = kind == '0' ? static_cast<uint8_t>('0' + (r / sizeof kAttractKinds) % 10) : kind;
    a.next_ns = now_ns + next_interval(a);
    return true;
}

}  // namespace saver
