#pragma once
// A layer filled with one colour (the node's colour and displayed opacity).

#include "engine/scene.h"

namespace engine {

class ColorLayer : public Layer {
  public:
    // Win size by default.
    static Ptr<ColorLayer> create(const Color4B& color);
    static Ptr<ColorLayer> create(const Color4B& color, float width, float height);
    ColorLayer(const Color4B& color, float width, float height);

    void changeWidth(float w);
    void changeHeight(float h);
    void changeWidthAndHeight(float w, float h);
    void draw(Renderer& renderer, const AffineTransform& transform) override;
};

}  // namespace engine
