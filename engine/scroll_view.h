#pragma once
// A window of viewSize onto a larger container node that the finger drags. The content offset is the
// container's position: 0 shows the container's bottom-left corner at the view's bottom-left, and it
// runs down to viewSize - containerSize. Dragged past an end it stretches (when bounceable) and springs
// back after the finger lifts; a flick keeps sliding and slows down. Drawing is clipped to the view.
//
// The scroll view does not swallow touches by default, so a parent layer can watch the same drag
// (paging) and take over with setContentOffsetInDuration when the finger lifts.

#include "engine/input.h"
#include "engine/scene.h"

namespace engine {

class ScrollView;

class ScrollViewDelegate {
  public:
    virtual ~ScrollViewDelegate() = default;
    // Every change of the content offset: drags, slides, bounces, animations and direct sets.
    virtual void scrollViewDidScroll(ScrollView* view) { (void)view; }
};

class ScrollView : public Layer {
  public:
    enum class Direction { None, Horizontal, Vertical, Both };

    // Without a container an empty layer is made (content size zero: set it on getContainer()).
    static Ptr<ScrollView> create(const Size& viewSize, Ptr<Node> container = nullptr);

    ScrollView();
    ~ScrollView() override;

    void setContainer(Ptr<Node> container);
    Node* getContainer() const { return container_.get(); }
    // The visible window; also the node's content size (the touch area).
    void setViewSize(const Size& size);
    const Size& getViewSize() const { return viewSize_; }
    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }
    // Not owned; must outlive the scroll view or be cleared.
    void setDelegate(ScrollViewDelegate* d) { delegate_ = d; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }
    void setBounceable(bool b) { bounceable_ = b; }
    bool isBounceable() const { return bounceable_; }
    void setClippingToBounds(bool clip) { clipping_ = clip; }
    bool isClippingToBounds() const { return clipping_; }
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setSwallowTouches(bool swallow);

    // Moves the container. Not animated: at once, not limited to the bounds. Animated: slides there in a
    // short time, limited to the bounds.
    void setContentOffset(const Vec2& offset, bool animated = false);
    // Slides to the offset in dt seconds (not limited to the bounds).
    void setContentOffsetInDuration(const Vec2& offset, float dt);
    Vec2 getContentOffset() const;
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const { return Vec2(0, 0); }
    // Stops animations and sliding; the container stays where it is.
    void stopAnimatedContentOffset();
    bool isAnimating() const { return animating_; }
    bool isDecelerating() const { return decelerating_; }

    // While a finger holds the view.
    bool isDragging() const { return dragging_; }
    // Whether the finger has moved the content since it came down.
    bool isTouchMoved() const { return touchMoved_; }

    // Whether any part of the node's bounding box is inside the view.
    bool isNodeVisible(Node* node) const;

    // Touch handling; the listener calls these.
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled(Touch* touch);

    // Steps animations, sliding and bouncing; scheduled while running.
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;

  private:
    void moveTo(Vec2 offset);
    Vec2 clampOffset(Vec2 offset) const;
    bool outOfBounds() const;
    // Springs back inside the bounds when out (animated).
    void relocate();
    void startAnimation(Vec2 to, float duration);
    void registerListener();
    void unregisterListener();

    Ptr<Node> container_;
    Size viewSize_;
    Direction direction_ = Direction::Both;
    ScrollViewDelegate* delegate_ = nullptr;  // not owned
    bool bounceable_ = true;
    bool clipping_ = true;
    bool touchEnabled_ = true;
    bool swallow_ = false;
    Ptr<TouchListener> listener_;

    int touchId_ = -1;
    bool dragging_ = false;
    bool touchMoved_ = false;
    Vec2 touchStart_;
    Vec2 lastTouch_;
    Vec2 scrollDistance_;  // the last move, points per frame at 60 frames a second

    bool decelerating_ = false;
    bool animating_ = false;
    bool animationStartedDuringTouch_ = false;
    Vec2 animFrom_, animTo_;
    float animDuration_ = 0, animElapsed_ = 0;
};

}  // namespace engine
