/*
 * Draws a rectangle of the node's content size in its displayed colour and opacity. The colour
 * lives in the node's own properties, so changing those or the size shows at the next draw.
 */
#include "engine/color_layer.h"

#include "engine/renderer.h"
#include "engine/stage.h"

namespace engine {

// The window size is read once, at creation.
Ptr<ColorLayer> ColorLayer::create(const Color4B& color) {
    Size s = Stage::instance().getWinSize();
    return create(color, s.width, s.height);
}

Ptr<ColorLayer> ColorLayer::create(const Color4B& color, float width, float height) {
    return make<ColorLayer>(color, width, height);
}

ColorLayer::ColorLayer(const Color4B& color, float width, float height) {
    setColor(Color3B{color.r, color.g, color.b});
    setOpacity(color.a);
    setContentSize(Size(width, height));
}

void ColorLayer::changeWidth(float w) {
    setContentSize(Size(w, getContentSize().height));
}
void ColorLayer::changeHeight(float h) {
    setContentSize(Size(getContentSize().width, h));
}
void ColorLayer::changeWidthAndHeight(float w, float h) {
    setContentSize(Size(w, h));
}

// Channels go from 0-255 to 0-1, so an opacity of 51 becomes 0.2; at zero opacity no call is made.
void ColorLayer::draw(Renderer& renderer, const AffineTransform& transform) {
    const Color3B& c = getDisplayedColor();
    uint8_t a = getDisplayedOpacity();
    if (a == 0) return;
    const Size& s = getContentSize();
    renderer.drawSolidRect(transform, Rect(0, 0, s.width, s.height),
                           Color4F(c.r / 255.f, c.g / 255.f, c.b / 255.f, a / 255.f));
}

}  // namespace engine
