/*
 * Scrolls a container node inside a fixed view by finger, by inertia and by timed animation. The
 * container's position is the content offset, and drags, slides and animations change it through
 * moveTo, which also tells the delegate. A touch that begins on the view halts the motion, its
 * moves record the latest step in scrollDistance_, and its release either lets update slide on
 * with that step or springs back through relocate. In update a running animation goes before a
 * slide. Entering the stage registers the listener and the frame update; leaving drops the
 * listener and the finger.
 */
#include "engine/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/renderer.h"
#include "engine/stage.h"

namespace engine {

namespace {
constexpr float kDragThreshold = 7.0f;    // points the finger moves before the content follows
constexpr float kDeceleration = 0.95f;    // speed kept per 1/60 s while sliding
constexpr float kStopSpeed = 0.5f;        // points per frame below which sliding ends
constexpr float kBounceDuration = 0.15f;  // seconds to spring back inside the bounds
constexpr float kAnimatedSetDuration = 0.15f;
}  // namespace

ScrollView::ScrollView() {
    setCascadeOpacityEnabled(true);
}

ScrollView::~ScrollView() {
    // The callbacks hold a raw this, so a listener still registered must go before the object
    // does.
    if (listener_ && listener_->isRegistered())
        Stage::instance().getEventDispatcher().removeListener(listener_.get());
}

Ptr<ScrollView> ScrollView::create(const Size& viewSize, Ptr<Node> container) {
    auto sv = make<ScrollView>();
    sv->setViewSize(viewSize);
    // The default layer comes sized to the stage's win size, which would count as content to
    // scroll, so its size is reset.
    if (!container) {
        container = Layer::create();
        container->setContentSize(Size());
    }
    sv->setContainer(container);
    return sv;
}

void ScrollView::setContainer(Ptr<Node> container) {
    if (!container || container == container_) return;
    if (container_) removeChild(container_.get(), true);
    container_ = std::move(container);
    // With the anchor at the bottom-left corner the position is the content offset itself, and
    // scaling leaves that corner where it is.
    container_->setIgnoreAnchorPointForPosition(false);
    container_->setAnchorPoint(Vec2(0, 0));
    addChild(container_);
    moveTo(Vec2(0, 0));
}

void ScrollView::setViewSize(const Size& size) {
    viewSize_ = size;
    Node::setContentSize(size);
}

void ScrollView::setTouchEnabled(bool enabled) {
    touchEnabled_ = enabled;
    if (!enabled) {
        // Lets go of the finger in mid-drag: onTouchBegan refuses touches while touchId_ is not
        // -1.
        touchId_ = -1;
        dragging_ = false;
    }
    if (listener_) listener_->setEnabled(enabled);
}

void ScrollView::setSwallowTouches(bool swallow) {
    swallow_ = swallow;
    if (listener_) listener_->setSwallowTouches(swallow);
}

Vec2 ScrollView::getContentOffset() const {
    return container_ ? container_->getPosition() : Vec2();
}

// Lowest offset that still fills the view: content 500 high at scale 1 in a view 200 high gives
// -300, content 100 high gives 0 instead of 100.
Vec2 ScrollView::minContainerOffset() const {
    if (!container_) return Vec2();
    const Size& s = container_->getContentSize();
    return Vec2(std::min(0.0f, viewSize_.width - s.width * container_->getScaleX()),
                std::min(0.0f, viewSize_.height - s.height * container_->getScaleY()));
}

Vec2 ScrollView::clampOffset(Vec2 o) const {
    Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    return Vec2(std::clamp(o.x, lo.x, hi.x), std::clamp(o.y, lo.y, hi.y));
}

bool ScrollView::outOfBounds() const {
    Vec2 o = getContentOffset();
    Vec2 c = clampOffset(o);
    return std::fabs(o.x - c.x) > 0.01f || std::fabs(o.y - c.y) > 0.01f;
}

void ScrollView::moveTo(Vec2 offset) {
    if (!container_) return;
    container_->setPosition(offset);
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

// Clamps the target in the animated case; a direct jump takes the offset as given, even outside
// the bounds.
void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        startAnimation(clampOffset(offset), kAnimatedSetDuration);
        return;
    }
    animating_ = false;
    moveTo(offset);
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float dt) {
    startAnimation(offset, dt);
}

void ScrollView::startAnimation(Vec2 to, float duration) {
    decelerating_ = false;
    // A running animation divides by its duration in update, so zero or less jumps at once.
    if (duration <= 0) {
        animating_ = false;
        moveTo(to);
        return;
    }
    animating_ = true;
    // Tells onTouchEnded that this animation began under the finger, for example from a delegate
    // call, and must be left to run.
    animationStartedDuringTouch_ = dragging_;
    animFrom_ = getContentOffset();
    animTo_ = to;
    animDuration_ = duration;
    animElapsed_ = 0;
}

void ScrollView::stopAnimatedContentOffset() {
    animating_ = false;
    decelerating_ = false;
    scrollDistance_ = Vec2();
}

void ScrollView::relocate() {
    if (!container_ || !outOfBounds()) return;
    startAnimation(clampOffset(getContentOffset()), kBounceDuration);
}

bool ScrollView::isNodeVisible(Node* node) const {
    if (!node) return false;
    // Both rectangles go to world space, so the node may sit at any depth; visibility flags are
    // not looked at.
    Rect view = applyToRect(nodeToWorldTransform(), Rect(0, 0, viewSize_.width, viewSize_.height));
    Rect box = applyToRect(node->nodeToWorldTransform(),
                           Rect(0, 0, node->getContentSize().width, node->getContentSize().height));
    return view.intersects(box);
}

// --- touches ---

bool ScrollView::onTouchBegan(Touch* touch) {
    if (!touchEnabled_ || touchId_ != -1 || !container_ || direction_ == Direction::None) return false;
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    Vec2 p = convertToNodeSpace(touch->getLocation());
    if (!Rect(0, 0, viewSize_.width, viewSize_.height).containsPoint(p)) return false;
    // A finger on the content stops whatever it was doing.
    animating_ = false;
    decelerating_ = false;
    touchId_ = touch->getId();
    dragging_ = true;
    touchMoved_ = false;
    touchStart_ = lastTouch_ = p;
    scrollDistance_ = Vec2();
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    if (touch->getId() != touchId_ || !dragging_) return;
    Vec2 p = convertToNodeSpace(touch->getLocation());
    if (!touchMoved_) {
        // A finger within 7 points of its start moves nothing; one that reaches 10 passes, and the
        // first delta is then the full 10.
        if ((p - touchStart_).length() <= kDragThreshold) return;
        touchMoved_ = true;
        lastTouch_ = touchStart_;  // from here the content follows the whole way the finger went
    }
    Vec2 delta = p - lastTouch_;
    lastTouch_ = p;
    if (direction_ == Direction::Horizontal) delta.y = 0;
    if (direction_ == Direction::Vertical) delta.x = 0;
    // The container may be scaled: its position moves in our space, which is where the finger is.
    Vec2 target = getContentOffset() + delta;
    if (!bounceable_) target = clampOffset(target);
    // Remembers the latest step after the direction lock; update reads it as a speed in points per
    // 1/60 s.
    scrollDistance_ = delta;
    moveTo(target);
}

void ScrollView::onTouchEnded(Touch* touch) {
    if (touch->getId() != touchId_) return;
    touchId_ = -1;
    dragging_ = false;
    if (animating_ && animationStartedDuringTouch_) return;  // someone took over (paging)
    if (touchMoved_ && scrollDistance_.lengthSq() > kStopSpeed * kStopSpeed)
        decelerating_ = true;
    else
        relocate();
}

void ScrollView::onTouchCancelled(Touch* touch) {
    if (touch->getId() != touchId_) return;
    touchId_ = -1;
    dragging_ = false;
    relocate();
}

// --- time ---

void ScrollView::update(float dt) {
    if (!container_ || dt <= 0) return;
    if (animating_) {
        animElapsed_ += dt;
        float t = std::min(1.0f, animElapsed_ / animDuration_);
        // Cleared before moveTo, so that a delegate starting a new animation from its callback
        // does not have it switched off here.
        if (t >= 1) animating_ = false;
        moveTo(animFrom_.lerp(animTo_, t));
        return;
    }
    if (!decelerating_ || dragging_) return;
    // A frame of 1/30 s counts as 2: the content moves two steps and keeps 0.95 squared, about
    // 0.90, of its speed.
    float frames = dt * 60.0f;
    Vec2 target = getContentOffset() + scrollDistance_ * frames;
    float keep = std::pow(kDeceleration, frames);
    Vec2 clamped = clampOffset(target);
    bool outside = std::fabs(clamped.x - target.x) > 0.01f || std::fabs(clamped.y - target.y) > 0.01f;
    if (outside) {
        if (!bounceable_) {
            moveTo(clamped);
            stopAnimatedContentOffset();
            return;
        }
        keep *= keep * keep;  // past the end it brakes hard before springing back
    }
    scrollDistance_ *= keep;
    moveTo(target);
    if (scrollDistance_.length() < kStopSpeed) {
        decelerating_ = false;
        scrollDistance_ = Vec2();
        relocate();
    }
}

void ScrollView::registerListener() {
    if (listener_ && listener_->isRegistered()) return;
    // A fresh listener takes over the stored settings, since the setters can reach a listener only
    // while one exists.
    listener_ = TouchListener::create();
    listener_->setSwallowTouches(swallow_);
    listener_->setEnabled(touchEnabled_);
    // Removed in onExit, so the raw this never outlives the registration.
    listener_->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
    listener_->onTouchMoved = [this](Touch* t) { onTouchMoved(t); };
    listener_->onTouchEnded = [this](Touch* t) { onTouchEnded(t); };
    listener_->onTouchCancelled = [this](Touch* t) { onTouchCancelled(t); };
    Stage::instance().getEventDispatcher().addListenerWithSceneGraphPriority(listener_, this);
}

void ScrollView::unregisterListener() {
    if (!listener_) return;
    if (listener_->isRegistered()) Stage::instance().getEventDispatcher().removeListener(listener_.get());
    listener_ = nullptr;
}

void ScrollView::onEnter() {
    Layer::onEnter();
    registerListener();
    scheduleUpdate();
}

void ScrollView::onExit() {
    // Once the listener is gone no end of touch arrives, and a stale id would block touches after
    // the next onEnter.
    touchId_ = -1;
    dragging_ = false;
    unregisterListener();
    Layer::onExit();
}

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!isVisible()) return;
    if (!clipping_) {
        Layer::visit(renderer, parentTransform);
        return;
    }
    // The view's rectangle marks the stencil; the content only shows inside it.
    AffineTransform t = parentTransform * nodeToParentTransform();
    renderer.pushStencil(false);
    renderer.drawSolidRect(t, Rect(0, 0, viewSize_.width, viewSize_.height), Color4F(1, 1, 1, 1));
    renderer.beginStencilContent();
    // Takes the parent's transform and not t, as in the unclipped case; t just places the stencil
    // rectangle.
    Layer::visit(renderer, parentTransform);
    renderer.popStencil();
}

}  // namespace engine
