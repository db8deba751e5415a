// The attract mode: with nobody at the keyboard the saver gives itself key
// commands at random intervals, codes the animation reads as it reads typed
// keys. Its own random numbers: the animation's sequence is left as it is.
// Pure code.
#pragma once

#include <cstdint>

namespace saver {

// The commands it gives, each kind as often as the others: a ribbon length
// (one of the ten digits), either mirror image, a new color, the next speed
// limit. Never Esc, Space or f: those would end the run, show the title or
// wait for a line.
inline constexpr uint8_t kAttractKinds[] = {'0', 'h', 'v', 'c', 'i'};  // '0': any digit

struct Attract {
    uint64_t random;  // generator state
    int64_t mean_ns;  // 0: never
    int64_t next_ns;  // when the next command is due (elapsed time)
};

// Starts the schedule at `now_ns`; mean_ns 0 gives no commands at all.
void attract_start(Attract& a, uint64_t seed, int64_t mean_ns, int64_t now_ns);
// The time the next command is due, or INT64_MAX when none ever is.
int64_t attract_deadline(const Attract& a);
// The command due at `now_ns`, if one is: true with its code, and the next one
// scheduled from now. Commands are never bunched: a late call gives one.
bool attract_due(Attract& a, int64_t now_ns, uint8_t* code);

}  // namespace saver
