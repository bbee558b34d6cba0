#pragma once
// Draws its children only where its stencil node draws (inverted: only where it does not). The stencil
// is any node tree: a DrawNode's shapes, or sprites whose texels above the alpha threshold count.

#include "engine/node.h"

namespace engine {

class ClippingNode : public Node {
  public:
    static Ptr<ClippingNode> create();
    static Ptr<ClippingNode> create(Ptr<Node> stencil);

    Node* getStencil() const { return stencil_.get(); }
    void setStencil(Ptr<Node> stencil);
    bool isInverted() const { return inverted_; }
    void setInverted(bool on) { inverted_ = on; }
    // 1 (default) takes the stencil's whole shape; below 1 only texels whose alpha is above it.
    float getAlphaThreshold() const { return alphaThreshold_; }
    void setAlphaThreshold(float a) { alphaThreshold_ = a; }

    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;

  private:
    Ptr<Node> stencil_;
    bool inverted_ = false;
    float alphaThreshold_ = 1.0f;
};

}  // namespace engine
