/*
 * Keeps a tree in which each node owns its children and points back at its parent without owning
 * it. Drawing walks down the tree multiplying transforms, while colour and opacity are pushed down
 * when they change. onEnter and onExit bracket the time a node runs. Actions, schedules and
 * listeners live in the stage's services under the node's address, so the node resumes, pauses and
 * removes them there. Child order is marked dirty on a change and sorted when it is next needed.
 */
#include "engine/node.h"

#include <algorithm>
#include <cmath>

#include "engine/action.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/scheduler.h"
#include "engine/stage.h"

namespace engine {

namespace {
// Global so that ties in z keep the order children were added in, across parents too.
unsigned g_orderOfArrival = 0;

// Multiplies two bytes as fractions of 255, rounded to nearest. 255 changes nothing, and 128 by
// 128 is (16384 + 127) / 255 = 64.
uint8_t mulByte(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>((unsigned(a) * unsigned(b) + 127) / 255);
}
}  // namespace

Ptr<Node> Node::create() {
    return make<Node>();
}

Node::Node() = default;

Node::~Node() {
    // The stage may be gone (or going) when the last scene is released; then there is nothing to remove.
    if (Stage* stage = Stage::instanceIfAny()) {
        // The services know this node by its address, so everything filed under it must go before
        // the memory does.
        stage->getActionRunner().removeAllActionsFromTarget(this);
        stage->getScheduler().unscheduleAllForTarget(this);
        stage->getEventDispatcher().removeListenersForNode(this);
    }
    // A child may live on through references held elsewhere; its parent pointer must not dangle.
    for (auto& c : children_)
        c->parent_ = nullptr;
}

// --- tree ---

void Node::addChild(Ptr<Node> child, int zOrder, int tag) {
    if (!child) {
        log("Node::addChild: null child");
        return;
    }
    // A node has one parent at a time: to move it, remove it first. The refused child is left as
    // it was.
    if (child->parent_ || child.get() == this) {
        log("Node::addChild: child already has a parent");
        return;
    }
    child->zOrder_ = zOrder;
    if (tag != kInvalidTag) child->tag_ = tag;
    child->orderOfArrival_ = ++g_orderOfArrival;
    child->parent_ = this;
    // Appending keeps draw order unless the new z is below the last child's.
    if (!children_.empty() && !childrenDirty_ && children_.back()->zOrder_ > zOrder) childrenDirty_ = true;
    children_.push_back(child);
    // Displayed opacity and colour are set before onEnter, so the child's enter code already sees
    // its final look.
    child->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
    child->updateDisplayedColor(cascadeColor_ ? displayedColor_ : Color3B{});
    // A child joining a running tree enters at once. If the parent's transition is still going on,
    // the second call comes later from the parent's own onEnterTransitionDidFinish.
    if (running_) {
        child->onEnter();
        if (transitionFinished_) child->onEnterTransitionDidFinish();
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) {
            detachChild(child, i, cleanup);
            return;
        }
}

void Node::detachChild(Node* child, size_t index, bool cleanup) {
    Ptr<Node> keep(child);  // exit callbacks run before the last reference may go
    if (running_ && child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup the child keeps its actions and schedules, paused by onExit, and can be
    // added again to carry on.
    if (cleanup) child->cleanup();
    // The callbacks above may have changed the children; find it again.
    if (index >= children_.size() || children_[index].get() != child) {
        auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == child; });
        if (it == children_.end()) return;
        index = static_cast<size_t>(it - children_.begin());
    }
    // Cleared only after the callbacks, so that they can still reach the parent.
    child->parent_ = nullptr;
    children_.erase(children_.begin() + static_cast<long>(index));
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag))
        removeChild(c, cleanup);
    else
        log("Node::removeChildByTag: no child with tag %d", tag);
}

void Node::removeAllChildren(bool cleanup) {
    std::vector<Ptr<Node>> old;
    // The callbacks below may change children_; walking a separate list keeps the loop valid and
    // holds each child until it is done.
    old.swap(children_);
    for (auto& c : old) {
        if (running_ && c->running_) {
            c->onExitTransitionDidStart();
            c->onExit();
        }
        if (cleanup) c->cleanup();
        c->parent_ = nullptr;
    }
    childrenDirty_ = false;
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    // The invalid tag marks a node without one, so it never matches. With duplicate tags the first
    // in the current list order is returned.
    if (tag == kInvalidTag) return nullptr;
    for (auto& c : children_)
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

const std::vector<Ptr<Node>>& Node::getChildren() const {
    // The reference is to the live list: adding or removing children while looping over it breaks
    // the loop.
    sortChildrenIfNeeded();
    return children_;
}

void Node::sortChildren() const {
    // std::sort does not keep equal elements in order, so the arrival number settles ties.
    std::sort(children_.begin(), children_.end(), [](const Ptr<Node>& a, const Ptr<Node>& b) {
        return a->zOrder_ != b->zOrder_ ? a->zOrder_ < b->zOrder_ : a->orderOfArrival_ < b->orderOfArrival_;
    });
    childrenDirty_ = false;
}

void Node::reorderChild(Node* child, int zOrder) {
    if (!child || child->parent_ != this) return;
    if (child->zOrder_ == zOrder) return;
    // The arrival number stays. A child added first and moved from z 1 to z 0 therefore goes
    // behind siblings added later at z 0.
    child->zOrder_ = zOrder;
    childrenDirty_ = true;
}

// Goes through the parent so that its list is marked for sorting.
void Node::setZOrder(int z) {
    if (parent_)
        parent_->reorderChild(this, z);
    else
        zOrder_ = z;
}

// --- look ---

void Node::setOpacity(uint8_t o) {
    opacity_ = o;
    uint8_t parentOpacity = 255;
    // The parent's displayed value already includes its own ancestors, so one step up is enough.
    if (parent_ && parent_->cascadeOpacity_) parentOpacity = parent_->displayedOpacity_;
    updateDisplayedOpacity(parentOpacity);
}

// With cascade on, opacity 128 under a parent displayed at 128 gives 64, and 64 is what the
// children receive. With cascade off they need no update, as their values do not depend on this
// node.
void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    displayedOpacity_ = mulByte(opacity_, parentOpacity);
    if (cascadeOpacity_)
        for (auto& c : children_)
            c->updateDisplayedOpacity(displayedOpacity_);
}

void Node::setCascadeOpacityEnabled(bool on) {
    if (cascadeOpacity_ == on) return;
    cascadeOpacity_ = on;
    // Switching off passes 255, which frees the children from this node's opacity but leaves their
    // own.
    uint8_t pass = on ? displayedOpacity_ : 255;
    for (auto& c : children_)
        c->updateDisplayedOpacity(pass);
}

void Node::setColor(const Color3B& c) {
    color_ = c;
    Color3B parentColor;
    // Without a cascading parent the default Color3B is used, as addChild does.
    if (parent_ && parent_->cascadeColor_) parentColor = parent_->displayedColor_;
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& p) {
    displayedColor_ = {mulByte(color_.r, p.r), mulByte(color_.g, p.g), mulByte(color_.b, p.b)};
    if (cascadeColor_)
        for (auto& c : children_)
            c->updateDisplayedColor(displayedColor_);
}

void Node::setCascadeColorEnabled(bool on) {
    if (cascadeColor_ == on) return;
    cascadeColor_ = on;
    Color3B pass = on ? displayedColor_ : Color3B{};
    for (auto& c : children_)
        c->updateDisplayedColor(pass);
}

// --- geometry ---

void Node::setPosition(const Vec2& p) {
    position_ = p;
    // Setters only mark the transform; rebuildTransform does the work once, however many of them
    // ran. Children need no mark, because their transforms are relative to this node.
    transformDirty_ = true;
}

void Node::setAnchorPoint(const Vec2& a) {
    anchorPoint_ = a;
    transformDirty_ = true;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchor_ = ignore;
    transformDirty_ = true;
}

void Node::setContentSize(const Size& s) {
    contentSize_ = s;
    transformDirty_ = true;
}

void Node::setScaleX(float s) {
    scaleX_ = s;
    transformDirty_ = true;
}
void Node::setScaleY(float s) {
    scaleY_ = s;
    transformDirty_ = true;
}
void Node::setScale(float s) {
    setScale(s, s);
}
void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
    transformDirty_ = true;
}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    transformDirty_ = true;
}

// --- transforms ---

AffineTransform Node::rebuildTransform() const {
    // position * [anchor when ignored] * rotation * scale * (-anchor): the anchor is the pivot of rotation
    // and scale; normally it also sits on the position, while scenes and layers put their origin there.
    // NaN never equals itself, so a NaN rotation is evaluated each time, as before the cache.
    if (rotation_ != trigRotation_) {
        // Sine and cosine are kept with the angle they belong to, so moving or scaling a rotated
        // node does not compute them again. Zero skips the calls and gives exactly 1 and 0.
        trigRotation_ = rotation_;
        trigCos_ = 1, trigSin_ = 0;
        if (rotation_ != 0) {
            float r = degToRad(rotation_);
            trigCos_ = std::cos(r);
            trigSin_ = std::sin(r);
        }
    }
    const float cs = trigCos_, sn = trigSin_;
    AffineTransform t;
    // Clockwise with y up: (1, 0) goes to (cos, -sin).
    t.a = cs * scaleX_;
    // At 90 degrees and scale 1, (1, 0) goes to (0, -1) and (0, 1) goes to (1, 0).
    t.b = -sn * scaleX_;
    t.c = sn * scaleY_;
    t.d = cs * scaleY_;
    Vec2 ap = getAnchorPointInPoints();
    float x = position_.x, y = position_.y;
    if (ignoreAnchor_) {
        x += ap.x;
        y += ap.y;
    }
    // Picks the offset that puts the anchor on (x, y). With size 100 by 50, a middle anchor and
    // position (200, 100), the origin lands on (150, 75), or on (100, 50) at scale 2. When the
    // anchor is ignored the unscaled origin lands on (200, 100) itself.
    t.tx = x - (t.a * ap.x + t.c * ap.y);
    t.ty = y - (t.b * ap.x + t.d * ap.y);
    transform_ = t;
    transformDirty_ = false;
    return t;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // Each parent multiplies from the left, so a point goes through this node's transform first
    // and the root's last.
    for (const Node* p = parent_; p; p = p->parent_)
        t = p->nodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return worldToNodeTransform().apply(worldPoint);
}
Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return nodeToWorldTransform().apply(nodePoint);
}
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // Measured from the anchor instead of the lower left corner: with the anchor at (50, 25), node
    // point (60, 30) becomes (10, 5).
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}
Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Rect Node::getBoundingBox() const {
    // Covers this node's own content in its parent's space; children that stick out are not
    // counted.
    return applyToRect(nodeToParentTransform(), Rect(0, 0, contentSize_.width, contentSize_.height));
}

bool Node::containsWorldPoint(const Vec2& worldPoint) const {
    Vec2 p = convertToNodeSpace(worldPoint);
    return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(p);
}

// --- running tree ---

void Node::onEnter() {
    if (running_) return;
    // Set before the children enter, so a child added by an onEnter override is taken in by
    // addChild itself.
    running_ = true;
    transitionFinished_ = false;
    resume();
    // A snapshot: an onEnter may add or remove siblings.
    std::vector<Ptr<Node>> kids = children_;
    // A child added meanwhile may already be running and one removed has lost this parent; both
    // are skipped, so none enters twice.
    for (auto& c : kids)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    transitionFinished_ = true;
    std::vector<Ptr<Node>> kids = children_;
    for (auto& c : kids)
        if (c->parent_ == this) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    std::vector<Ptr<Node>> kids = children_;
    for (auto& c : kids)
        if (c->parent_ == this) c->onExitTransitionDidStart();
}

void Node::onExit() {
    if (!running_) return;
    // Actions and schedules are only paused here and continue at the next onEnter; cleanup is what
    // drops them.
    pause();
    // Cleared before the children exit, so a child added during the exit is not entered.
    running_ = false;
    transitionFinished_ = false;
    std::vector<Ptr<Node>> kids = children_;
    for (auto& c : kids)
        if (c->parent_ == this) c->onExit();
}

// Drops the actions, schedules and listeners of the whole subtree. Nothing brings them back, so a
// node meant for reuse should be removed without cleanup.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    if (Stage* stage = Stage::instanceIfAny()) stage->getEventDispatcher().removeListenersForNode(this);
    std::vector<Ptr<Node>> kids = children_;
    for (auto& c : kids)
        c->cleanup();
}

// --- actions ---

Action* Node::runAction(Ptr<Action> action) {
    if (!action) return nullptr;
    // Taken before the move empties the Ptr. The caller gets a plain pointer that does not keep
    // the action alive.
    Action* a = action.get();
    // The last argument is true while the node is not running; resume in onEnter is the
    // counterpart for actions added early.
    Stage::instance().getActionRunner().addAction(std::move(action), this, !running_);
    return a;
}

void Node::stopAllActions() {
    // Stopping and asking accept a missing stage, since nodes can be released during shutdown.
    // Starting something uses instance() instead.
    if (Stage* s = Stage::instanceIfAny()) s->getActionRunner().removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    // An action running on another node is left alone.
    if (!action || action->getTarget() != this) return;
    if (Stage* s = Stage::instanceIfAny()) s->getActionRunner().removeAction(action);
}

void Node::stopActionByTag(int tag) {
    if (Stage* s = Stage::instanceIfAny()) s->getActionRunner().removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    Stage* s = Stage::instanceIfAny();
    return s ? s->getActionRunner().getActionByTag(tag, this) : nullptr;
}

size_t Node::getNumberOfRunningActions() const {
    Stage* s = Stage::instanceIfAny();
    return s ? s->getActionRunner().getNumberOfRunningActionsInTarget(this) : 0;
}

// --- schedules ---

void Node::scheduleUpdate(int priority) {
    // The lambda holds a raw this, which the destructor makes good by unscheduling the node.
    // update is virtual, so the subclass's version runs.
    Stage::instance().getScheduler().scheduleUpdate(
        this, priority, [this](float dt) { update(dt); }, !running_);
}

void Node::unscheduleUpdate() {
    if (Stage* s = Stage::instanceIfAny()) s->getScheduler().unscheduleUpdate(this);
}

void Node::update(float) {}

void Node::schedule(ScheduleCallback cb, const std::string& key, float interval, unsigned repeat,
                    float delay) {
    Stage::instance().getScheduler().schedule(this, key, std::move(cb), interval, repeat, delay, !running_);
}

void Node::scheduleOnce(ScheduleCallback cb, const std::string& key, float delay) {
    Stage::instance().getScheduler().scheduleOnce(this, key, std::move(cb), delay, !running_);
}

void Node::unschedule(const std::string& key) {
    if (Stage* s = Stage::instanceIfAny()) s->getScheduler().unschedule(this, key);
}

bool Node::isScheduled(const std::string& key) const {
    Stage* s = Stage::instanceIfAny();
    return s && s->getScheduler().isScheduled(this, key);
}

void Node::unscheduleAllCallbacks() {
    if (Stage* s = Stage::instanceIfAny()) s->getScheduler().unscheduleAllForTarget(this);
}

// Acts on this node alone; onExit reaches the children by calling their own onExit. Listeners are
// not touched.
void Node::pause() {
    if (Stage* s = Stage::instanceIfAny()) {
        s->getScheduler().pauseTarget(this);
        s->getActionRunner().pauseTarget(this);
    }
}

void Node::resume() {
    if (Stage* s = Stage::instanceIfAny()) {
        s->getScheduler().resumeTarget(this);
        s->getActionRunner().resumeTarget(this);
    }
}

// --- drawing ---

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    // Hidden means the whole subtree is skipped, not just this node's own drawing.
    if (!visible_) return;
    AffineTransform t = parentTransform * nodeToParentTransform();
    sortChildrenIfNeeded();
    // By index: a draw hook must not change the tree, but if it does we stay in bounds.
    size_t i = 0;
    // Relies on the sort above: children with negative z come first and are drawn behind this
    // node, the rest in front. For z -1, 0 and 2 the order is -1, this node, 0, 2.
    for (; i < children_.size() && children_[i]->zOrder_ < 0; ++i) {
        prefetchChild(i + kPrefetchAhead);
        children_[i]->visit(renderer, t);
    }
    draw(renderer, t);
    for (; i < children_.size(); ++i) {
        prefetchChild(i + kPrefetchAhead);
        children_[i]->visit(renderer, t);
    }
}

// Big trees are bound by memory latency: each child is its own allocation. Ask for the hot part of a
// child (its first 64 bytes, on one or two lines) a few places ahead, so it has arrived when drawn.
void Node::prefetchChild(size_t index) const {
    // Callers pass an index a few places ahead, which runs past the end for the last children.
    if (index >= children_.size()) return;
    const char* p = reinterpret_cast<const char*>(children_[index].get());
    __builtin_prefetch(p);
    __builtin_prefetch(p + 63);
}

void Node::draw(Renderer&, const AffineTransform&) {}

}  // namespace engine
