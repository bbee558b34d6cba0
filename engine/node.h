#pragma once
// The scene graph's node: a tree of children drawn in z-order, with a transform, opacity and colour,
// actions and schedules that only run while the node is part of the running scene.

#include <functional>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"

namespace engine {

class Action;
class Renderer;
class Touch;

// A callback run by the scheduler for a node; dt is the time since its last call.
using ScheduleCallback = std::function<void(float dt)>;

class Node : public RefCounted {
  public:
    static constexpr int kInvalidTag = -1;

    static Ptr<Node> create();
    Node();
    ~Node() override;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // --- tree ---
    virtual void addChild(Ptr<Node> child, int zOrder = 0, int tag = kInvalidTag);
    // cleanup: also stop the child's actions and schedules (it will not come back).
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    Node* getParent() const { return parent_; }
    Node* getChildByTag(int tag) const;
    // Children in draw order: z-order ascending, ties in the order they were added.
    const std::vector<Ptr<Node>>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    void reorderChild(Node* child, int zOrder);
    int getZOrder() const { return zOrder_; }
    void setZOrder(int z);  // reorders within the parent

    // --- identity ---
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& getUserData() const { return userData_; }
    void setUserData(const std::string& s) { userData_ = s; }
    // Retained while set.
    RefCounted* getUserObject() const { return userObject_.get(); }
    void setUserObject(RefCounted* o) { userObject_ = o; }
    const std::string& getName() const { return name_; }
    void setName(const std::string& n) { name_ = n; }

    // --- look ---
    bool isVisible() const { return visible_; }
    virtual void setVisible(bool v) { visible_ = v; }
    uint8_t getOpacity() const { return opacity_; }
    virtual void setOpacity(uint8_t o);
    // Opacity as drawn: own opacity times the parent's displayed opacity where cascading.
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeOpacityEnabled(bool on);
    const Color3B& getColor() const { return color_; }
    virtual void setColor(const Color3B& c);
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    void setCascadeColorEnabled(bool on);

    // --- geometry (parent's coordinates, points) ---
    const Vec2& getPosition() const { return position_; }
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    // Normalised (0..1) point of the content that sits at the position.
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    virtual void setAnchorPoint(const Vec2& a);
    Vec2 getAnchorPointInPoints() const {
        return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
    }
    // Scenes and layers place their origin at the position whatever the anchor.
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    void setIgnoreAnchorPointForPosition(bool ignore);
    const Size& getContentSize() const { return contentSize_; }
    virtual void setContentSize(const Size& s);
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    float getScale() const { return scaleX_; }
    void setScaleX(float s);
    void setScaleY(float s);
    void setScale(float s);
    void setScale(float sx, float sy);
    // Clockwise, in degrees.
    float getRotation() const { return rotation_; }
    virtual void setRotation(float degrees);

    // --- transforms ---
    AffineTransform nodeToParentTransform() const {
        if (!transformDirty_) return transform_;
        return rebuildTransform();
    }
    AffineTransform parentToNodeTransform() const { return nodeToParentTransform().inverse(); }
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // Relative to the anchor point rather than the content's origin.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    // The content rectangle in the parent's coordinates.
    Rect getBoundingBox() const;

    // --- running tree ---
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops this node's actions and schedules and those of its children.
    virtual void cleanup();

    // --- actions (run by the stage's ActionRunner while the node is running) ---
    Action* runAction(Ptr<Action> action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- schedules (run by the stage's Scheduler while the node is running) ---
    // Calls update(dt) every frame; lower priority runs first.
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    virtual void update(float dt);
    // interval 0 means every frame; repeat is the number of extra calls (kRepeatForever for no end).
    static constexpr unsigned kRepeatForever = 0xfffffffe;
    void schedule(ScheduleCallback cb, const std::string& key, float interval = 0,
                  unsigned repeat = kRepeatForever, float delay = 0);
    void scheduleOnce(ScheduleCallback cb, const std::string& key, float delay);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Pauses/resumes this node's actions and schedules.
    void pause();
    void resume();

    // --- drawing ---
    // Draws this node and its children; the renderer keeps the state of the frame.
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform);
    // Draws this node's own content with its world transform.
    virtual void draw(Renderer& renderer, const AffineTransform& transform);

    // --- touch hit test helper: point in world coordinates inside the content rectangle ---
    bool containsWorldPoint(const Vec2& worldPoint) const;

  protected:
    // Hooks for subclasses that cache something depending on the transform or colour.
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);
    void sortChildrenIfNeeded() const {
        if (childrenDirty_) sortChildren();
    }
    // Subclasses that set geometry fields themselves call this so the cached transform is rebuilt.
    void markTransformDirty() { transformDirty_ = true; }

  private:
    // What drawing reads of every node, moved or not, lies in its first 64 bytes with the vtable and
    // the reference count: the flags, the z-order, the cached transform, then where the children are.
    bool visible_ = true;
    mutable bool childrenDirty_ = false;
    // Built lazily: most nodes move far more often than anything asks for their transform.
    mutable bool transformDirty_ = true;
    // Kept here for the action runner, so its frame loop needs no per-target look-up.
    bool actionsPaused_ = false;
    int zOrder_ = 0;
    mutable AffineTransform transform_;

  protected:
    mutable std::vector<Ptr<Node>> children_;
    Node* parent_ = nullptr;  // not owned

  private:
    void detachChild(Node* child, size_t index, bool cleanup);
    AffineTransform rebuildTransform() const;
    void sortChildren() const;
    static constexpr size_t kPrefetchAhead = 12;
    void prefetchChild(size_t index) const;

    // What an action and a transform rebuild touch comes next.
    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool ignoreAnchor_ = false;
    bool running_ = false;
    bool transitionFinished_ = false;  // onEnterTransitionDidFinish came since the last onEnter

    // The rotation the cached sine and cosine belong to: moving a turned node rebuilds its transform
    // without evaluating them again.
    mutable float trigRotation_ = 0;
    mutable float trigCos_ = 1, trigSin_ = 0;

    friend class ActionRunner;
    unsigned actionCount_ = 0;

    unsigned orderOfArrival_ = 0;
    int tag_ = kInvalidTag;
    std::string userData_;
    std::string name_;
    Ptr<RefCounted> userObject_;

    uint8_t opacity_ = 255;
    uint8_t displayedOpacity_ = 255;
    bool cascadeOpacity_ = false;
    Color3B color_;
    Color3B displayedColor_;
    bool cascadeColor_ = false;
};

}  // namespace engine
