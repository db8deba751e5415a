// What the saver's main hands its X backend before the animation starts.
#pragma once

#include <cstdint>

#include "saver/saver_options.h"

namespace saver_backend {

// Where to draw and how often to give a key command, from the command line,
// and the attract mode's seed. Before the animation opens its screen.
void configure(const saver::Options& options, uint64_t attract_seed);

}  // namespace saver_backend
