/*
 * Listeners register here, and input events are routed to them in priority order. A touch-began or
 * key event runs over a freshly sorted copy of the active listeners, while a touch's later events
 * go only to the listeners that claimed it. touches_ holds the Touch and claimers for each id, so
 * a move or end with an unknown id is dropped. Callbacks may add or remove listeners or dispatch
 * again, which is why loops work on copied Ptr lists and recheck a listener's state before calling
 * it.
 */
#include "engine/input.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/stage.h"

namespace engine {

namespace {

// Needs a non-null node; a node without a parent is its own root, which lets isActive compare the
// result with the running scene.
const Node* rootOf(const Node* n) {
    while (n->getParent())
        n = n->getParent();
    return n;
}

bool visibleChain(const Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// Numbers the nodes in the order they are drawn (children below 0, the node, the other children).
void numberInDrawOrder(const Node* n, std::unordered_map<const Node*, int>& order, int& next) {
    // A hidden node ends the walk for its whole subtree, which gets no numbers. The first loop
    // stops at the first child that is not below 0, so it relies on children being sorted by z
    // order. With children at -1 and 2, the numbers are 0 for the first child, 1 for the node and
    // 2 for the other child.
    if (!n->isVisible()) return;
    const auto& kids = n->getChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getZOrder() < 0; ++i)
        numberInDrawOrder(kids[i].get(), order, next);
    order[n] = next++;
    for (; i < kids.size(); ++i)
        numberInDrawOrder(kids[i].get(), order, next);
}

}  // namespace

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
    // Others may still hold a Ptr to a listener, so the flag is reset to let it be registered
    // again elsewhere.
    for (auto& l : touchListeners_)
        l->registered_ = false;
    for (auto& l : keyListeners_)
        l->registered_ = false;
}

template <typename L>
void EventDispatcher::add(std::vector<Ptr<L>>& list, Ptr<L> listener, Node* node, int priority) {
    if (!listener) return;
    // One flag covers both priority kinds, so a second add is refused and leaves the first
    // registration's node and priority as they were.
    if (listener->registered_) {
        log("EventDispatcher: listener is already added");
        return;
    }
    listener->registered_ = true;
    listener->node_ = node;
    listener->fixedPriority_ = priority;
    // Unique, growing numbers break ties in the order of adding, which std::sort alone would not
    // preserve.
    listener->seq_ = ++seq_;
    list.push_back(std::move(listener));
}

void EventDispatcher::addListenerWithSceneGraphPriority(Ptr<TouchListener> listener, Node* node) {
    if (!node) {
        log("EventDispatcher: a scene-graph listener needs a node");
        return;
    }
    add(touchListeners_, std::move(listener), node, 0);
}

void EventDispatcher::addListenerWithSceneGraphPriority(Ptr<KeyListener> listener, Node* node) {
    if (!node) {
        log("EventDispatcher: a scene-graph listener needs a node");
        return;
    }
    add(keyListeners_, std::move(listener), node, 0);
}

void EventDispatcher::addListenerWithFixedPriority(Ptr<TouchListener> listener, int priority) {
    // The null node marks the listener as fixed priority, so isActive skips the scene checks for
    // it.
    add(touchListeners_, std::move(listener), nullptr, priority);
}

void EventDispatcher::addListenerWithFixedPriority(Ptr<KeyListener> listener, int priority) {
    add(keyListeners_, std::move(listener), nullptr, priority);
}

void EventDispatcher::removeListener(EventListener* listener) {
    if (!listener || !listener->registered_) return;
    // Cleared before the erase, which may drop the last reference to the listener. The flag also
    // silences it in a delivery already under way.
    listener->registered_ = false;
    std::erase_if(touchListeners_, [&](const auto& l) { return l.get() == listener; });
    std::erase_if(keyListeners_, [&](const auto& l) { return l.get() == listener; });
}

void EventDispatcher::removeListenersForNode(const Node* node) {
    // Fixed-priority listeners have a null node_, so without this check a null argument would
    // remove all of them.
    if (!node) return;
    auto drop = [&](const auto& l) {
        if (l->node_ != node) return false;
        l->registered_ = false;
        return true;
    };
    std::erase_if(touchListeners_, drop);
    std::erase_if(keyListeners_, drop);
}

void EventDispatcher::removeAllListeners() {
    for (auto& l : touchListeners_)
        l->registered_ = false;
    for (auto& l : keyListeners_)
        l->registered_ = false;
    // Touches in progress keep their claimers in touches_, but the cleared flags make later moves
    // and ends skip them.
    touchListeners_.clear();
    keyListeners_.clear();
}

bool EventDispatcher::isActive(const EventListener& l) const {
    if (!l.registered_ || !l.enabled_) return false;
    if (!l.node_) return true;
    if (!l.node_->isRunning() || !visibleChain(l.node_)) return false;
    Stage* stage = Stage::instanceIfAny();
    return stage && stage->getRunningScene() && rootOf(l.node_) == stage->getRunningScene();
}

// The scene is walked at most once per call, and only if an active node listener turns up. By then
// isActive has confirmed that a running scene exists.
template <typename L>
std::vector<Ptr<L>> EventDispatcher::ordered(const std::vector<Ptr<L>>& list) const {
    std::vector<Ptr<L>> out;
    std::unordered_map<const Node*, int> order;
    bool numbered = false;
    for (auto& l : list) {
        if (!isActive(*l)) continue;
        if (l->node_ && !numbered) {
            int next = 0;
            numberInDrawOrder(Stage::instance().getRunningScene(), order, next);
            numbered = true;
        }
        out.push_back(l);
    }
    auto key = [&](const Ptr<L>& l) {
        // (group, rank, seq): fixed below 0, then nodes front first, then fixed from 0.
        if (l->node_) {
            // Draw numbers are negated so the node drawn last sorts first. Fixed -5 gives (0, -5),
            // nodes numbered 7 and 3 give (1, -7) and (1, -3), and fixed 0 gives (2, 0), so they
            // are called in that order.
            auto it = order.find(l->node_);
            return std::make_tuple(1, it == order.end() ? 0 : -it->second, l->seq_);
        }
        return std::make_tuple(l->fixedPriority_ < 0 ? 0 : 2, l->fixedPriority_, l->seq_);
    };
    std::sort(out.begin(), out.end(), [&](const Ptr<L>& a, const Ptr<L>& b) { return key(a) < key(b); });
    return out;
}

void EventDispatcher::dispatchTouchBegan(int id, Vec2 p) {
    if (!enabled_) return;
    // A touch id that is still down lost its end somewhere: close it first.
    if (touches_.count(id)) finishTouch(id, p, true);
    ActiveTouch active{make<Touch>(id, p), {}};
    Ptr<Touch> touch = active.touch;
    // Stored before any callback runs, so a nested end or cancel for this id finds the entry. Its
    // claimers stay empty until the loop below is done.
    touches_[id] = std::move(active);
    std::vector<Ptr<TouchListener>> claimers;
    for (auto& l : ordered(touchListeners_)) {
        // Checked again because an earlier callback may have removed or disabled this listener or
        // hidden its node.
        if (!isActive(*l) || !l->onTouchBegan) continue;
        if (!l->onTouchBegan(touch.get())) continue;
        claimers.push_back(l);
        // Swallowing counts only after a claim. If A claims without swallowing and B claims and
        // swallows, both become claimers and a listener C after them is not asked.
        if (l->isSwallowTouches()) break;
    }
    auto it = touches_.find(id);
    // A listener may have ended the touch itself (by dispatching), or a new one may carry the id.
    if (it == touches_.end() || it->second.touch != touch) return;
    if (claimers.empty())
        touches_.erase(it);
    else
        it->second.claimers = std::move(claimers);
}

void EventDispatcher::dispatchTouchMoved(int id, Vec2 p) {
    if (!enabled_) return;
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    Ptr<Touch> touch = it->second.touch;
    // Moved once before the callbacks, so every claimer sees the same delta: going from (10, 10)
    // to (13, 14) gives (3, 4).
    touch->moveTo(p);
    std::vector<Ptr<TouchListener>> claimers = it->second.claimers;
    // Only registration is checked here, so a claimer that has since been disabled or hidden still
    // gets the rest of its touch.
    for (auto& l : claimers)
        if (l->registered_ && l->onTouchMoved) l->onTouchMoved(touch.get());
}

void EventDispatcher::finishTouch(int id, Vec2 p, bool cancelled) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    ActiveTouch active = std::move(it->second);
    // Erased before the callbacks, so a listener can start a new touch with the same id without
    // this call removing it.
    touches_.erase(it);
    // An end at the last known point leaves the previous location alone, so getDelta still reports
    // the last move.
    if (active.touch->getLocation() != p) active.touch->moveTo(p);
    for (auto& l : active.claimers) {
        if (!l->registered_) continue;
        auto& fn = cancelled ? l->onTouchCancelled : l->onTouchEnded;
        if (fn) fn(active.touch.get());
    }
}

void EventDispatcher::dispatchTouchEnded(int id, Vec2 p) {
    if (enabled_) finishTouch(id, p, false);
}

void EventDispatcher::dispatchTouchCancelled(int id, Vec2 p) {
    if (enabled_) finishTouch(id, p, true);
}

// Works even while delivery is turned off. The map is read afresh each round because finishTouch
// erases the entry and its callbacks may change the map.
void EventDispatcher::cancelAllTouches() {
    while (!touches_.empty()) {
        auto it = touches_.begin();
        finishTouch(it->first, it->second.touch->getLocation(), true);
    }
}

void EventDispatcher::dispatchKeyPressed(int code) {
    if (!enabled_) return;
    // Keys have no claiming or swallowing: each listener still active when its turn comes gets the
    // key.
    for (auto& l : ordered(keyListeners_))
        if (isActive(*l) && l->onKeyPressed) l->onKeyPressed(code);
}

void EventDispatcher::dispatchKeyReleased(int code) {
    if (!enabled_) return;
    for (auto& l : ordered(keyListeners_))
        if (isActive(*l) && l->onKeyReleased) l->onKeyReleased(code);
}

}  // namespace engine
