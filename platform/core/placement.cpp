/*
 * Both functions round the picture down to whole steps and halve the leftover; an odd pixel goes
 * right or below.
 */
#include "core/placement.h"

#include <algorithm>

#include "core/screen.h"

namespace core {

Placement place_picture(int output_width, int output_height) {
    Placement p{};
    // k counts 4 x 3 units: 1000 x 700 gives min(250, 233) = 233, so 932 x 699 at (34, 0).
    // Negative sizes give an empty picture.
    const int k = std::clamp(std::min(output_width / 4, output_height / 3), 0, kMaxPictureSide / 4);
    p.width = 4 * k;
    p.height = 3 * k;
    p.scale = p.width % kScreenWidth == 0 ? p.width / kScreenWidth : 0;
    p.x = (output_width - p.width) / 2;
    p.y = (output_height - p.height) / 2;
    return p;
}

Placement place_whole_multiple(int output_width, int output_height) {
    const int scale = std::min(output_width / kScreenWidth, output_height / kScreenHeight);
    if (scale < 1) return place_picture(output_width, output_height);
    Placement p{};
    p.scale = scale;
    p.width = kScreenWidth * scale;
    p.height = kScreenHeight * scale;
    p.x = (output_width - p.width) / 2;
    p.y = (output_height - p.height) / 2;
    return p;
}

}  // namespace core
