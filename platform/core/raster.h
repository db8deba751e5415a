// Line rasterizer on the indexed screen, in physical coordinates.
#pragma once

#include <cstdint>

#include "core/screen.h"

namespace core {

// Sets every pixel of the segment to index, both end points included. The pixel
// set depends only on the two end points, not their order, and is clipped to the
// screen: any int32 coordinates are safe.
void raster_line(uint8_t (*pixels)[kScreenWidth], int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                 uint8_t index);
// The same pixels, and for each one sets its segment's bit in
// changed_segments[y] (kScreenHeight masks, as in Screen).
void raster_line(uint8_t (*pixels)[kScreenWidth], uint16_t* changed_segments, int32_t x0, int32_t y0,
                 int32_t x1, int32_t y1, uint8_t index);

}  // namespace core
