/*
 * Clips a node's children by drawing its stencil node first and the children second, between
 * stencil calls on the renderer. The stencil is held apart from the children, so this class passes
 * the enter and exit events on to it.
 */
#include "engine/clipping_node.h"

#include "engine/renderer.h"

namespace engine {

Ptr<ClippingNode> ClippingNode::create() {
    return make<ClippingNode>();
}

Ptr<ClippingNode> ClippingNode::create(Ptr<Node> stencil) {
    Ptr<ClippingNode> c = make<ClippingNode>();
    c->setStencil(std::move(stencil));
    return c;
}

void ClippingNode::setStencil(Ptr<Node> stencil) {
    if (stencil_ == stencil) return;
    // A running node has already sent its enter events, so the old stencil is taken through exit
    // and the new one through enter here.
    if (stencil_ && isRunning()) {
        stencil_->onExitTransitionDidStart();
        stencil_->onExit();
    }
    stencil_ = std::move(stencil);
    if (stencil_ && isRunning()) {
        stencil_->onEnter();
        stencil_->onEnterTransitionDidFinish();
    }
}

void ClippingNode::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!isVisible()) return;
    if (!stencil_) {
        // Nothing marks the stencil: normal clipping shows nothing, inverted shows everything.
        if (inverted_) Node::visit(renderer, parentTransform);
        return;
    }
    // The stencil is placed in this node's space, like a child, while Node::visit below is given
    // the parent's transform.
    AffineTransform t = parentTransform * nodeToParentTransform();
    renderer.pushStencil(inverted_, alphaThreshold_);
    stencil_->visit(renderer, t);
    renderer.beginStencilContent();
    Node::visit(renderer, parentTransform);
    renderer.popStencil();
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_) stencil_->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (stencil_) stencil_->onEnterTransitionDidFinish();
}

// Leaving mirrors entering: the stencil goes first, then the node.
void ClippingNode::onExitTransitionDidStart() {
    if (stencil_) stencil_->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (stencil_) stencil_->onExit();
    Node::onExit();
}

}  // namespace engine
