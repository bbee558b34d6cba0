#pragma once
// Fitting the design area into a window: the largest centred rectangle of the design's aspect ratio
// (letterbox or pillarbox bars around it), and window points back to design points.

#include "engine/geometry.h"

namespace shell {

struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;  // in drawable pixels, origin bottom left (GL)
    float scale = 1;                          // drawable pixels per design point
};

// drawable: the GL drawable in pixels; design: the design area in points.
Viewport fitViewport(int drawableWidth, int drawableHeight, const engine::Size& design);

// A point in window coordinates (SDL: origin top left, window units, which may differ from drawable
// pixels on high-DPI screens) to design points (origin bottom left). Points on the bars fall outside
// the design rectangle; callers clamp or drop them.
engine::Vec2 windowToDesign(float wx, float wy, int windowWidth, int windowHeight, int drawableWidth,
                            int drawableHeight, const Viewport& vp);

}  // namespace shell
