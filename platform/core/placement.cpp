/*
 * Fits a 4:3 picture or a window into a given space in integer arithmetic, keeping no state. The
 * size is settled first, then centred in what is left over. Where not even 640 x 480 fits,
 * place_picture decides the size.
 */
#include "core/placement.h"

#include <algorithm>

#include "core/screen.h"

namespace core {

Placement place_picture(int output_width, int output_height) {
    Placement p{};
    // Counting in cells of 4 x 3 keeps the ratio exact: 1000 x 700 gives k = min(250, 233) = 233,
    // a 932 x 699 picture at x = 34, y = 0. A negative size clamps to an empty picture.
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

Rectangle place_window(const Rectangle& area, const Frame& frame) {
    // Raising the room to the minimum first keeps k at 40 or more in the fallback below, even when
    // the frame takes up the whole area.
    const int room_w = std::max(area.width - frame.left - frame.right, kMinimumWindowWidth);
    const int room_h = std::max(area.height - frame.top - frame.bottom, kMinimumWindowHeight);
    const int scale = std::min(room_w / kScreenWidth, room_h / kScreenHeight);
    Rectangle place{0, 0, kScreenWidth * scale, kScreenHeight * scale};
    if (scale < 1) {
        const Placement fit = place_picture(room_w, room_h);
        place.width = std::max(fit.width, kMinimumWindowWidth);
        place.height = std::max(fit.height, kMinimumWindowHeight);
    }
    place.x = area.x + (area.width - (place.width + frame.left + frame.right)) / 2;
    place.y = area.y + (area.height - (place.height + frame.top + frame.bottom)) / 2;
    return place;
}

}  // namespace core
