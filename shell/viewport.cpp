/*
 * Scales the design area to fit the drawable, centres it, and maps window points back through that
 * same rectangle.
 */
#include "shell/viewport.h"

#include <algorithm>
#include <cmath>

namespace shell {

Viewport fitViewport(int dw, int dh, const engine::Size& design) {
    Viewport v;
    if (dw <= 0 || dh <= 0 || design.width <= 0 || design.height <= 0) return v;
    // A 480x320 design in 1920x1080 pixels: min(4, 3.375) is 3.375, giving 1620x1080 with x = 150
    // and y = 0.
    float scale = std::min(static_cast<float>(dw) / design.width, static_cast<float>(dh) / design.height);
    v.width = std::max(1, static_cast<int>(std::lround(design.width * scale)));
    v.height = std::max(1, static_cast<int>(std::lround(design.height * scale)));
    v.width = std::min(v.width, dw);
    v.height = std::min(v.height, dh);
    v.x = (dw - v.width) / 2;
    v.y = (dh - v.height) / 2;
    v.scale = scale;
    return v;
}

engine::Vec2 windowToDesign(float wx, float wy, int ww, int wh, int dw, int dh, const Viewport& vp) {
    if (ww <= 0 || wh <= 0 || vp.width <= 0 || vp.height <= 0 || vp.scale <= 0) return {};
    // Window units to drawable pixels, top-left origin.
    float px = wx * static_cast<float>(dw) / static_cast<float>(ww);
    float py = wy * static_cast<float>(dh) / static_cast<float>(wh);
    // GL viewport y counts from the bottom.
    float fromBottom = static_cast<float>(dh) - py;
    // With that viewport and a 960x540 window, the point (480, 270) becomes pixel (960, 540), then
    // design point (240, 160).
    return {(px - static_cast<float>(vp.x)) / vp.scale, (fromBottom - static_cast<float>(vp.y)) / vp.scale};
}

}  // namespace shell
