#include "core/placement.h"

#include <algorithm>

#include "core/screen.h"

namespace core {

Placement place_picture(int output_width, int output_height) {
    const int scale = std::min(output_width / kScreenWidth, output_height / kScreenHeight);
    if (scale < 1) return fit_picture(output_width, output_height);
    Placement p{};
    p.scale = scale;
    p.width = kScreenWidth * scale;
    p.height = kScreenHeight * scale;
    p.x = (output_width - p.width) / 2;
    p.y = (output_height - p.height) / 2;
    return p;
}

Placement fit_picture(int output_width, int output_height) {
    Placement p{};
    if (output_width * kScreenHeight >= output_height * kScreenWidth) {
        p.height = output_height;  // wider than 4:3: bars left and right
        p.width = output_height * kScreenWidth / kScreenHeight;
    } else {
        p.width = output_width;
        p.height = output_width * kScreenHeight / kScreenWidth;
    }
    p.x = (output_width - p.width) / 2;
    p.y = (output_height - p.height) / 2;
    return p;
}

}  // namespace core
