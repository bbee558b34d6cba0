#pragma once
// Touch and key input. The host shell (or a test) feeds events to the stage's EventDispatcher in design
// points; listeners get them in priority order. A touch listener claims a touch by returning true from
// onTouchBegan and then receives that touch's moves and its end or cancel; a swallowing listener keeps a
// touch it claimed from every listener after it.
//
// Order: fixed-priority listeners below 0 (lowest first), then listeners attached to nodes in the order
// the running scene draws them, front first, then fixed-priority listeners of 0 and above. A listener
// attached to a node only hears events while the node is running, visible (with all its ancestors) and in
// the running scene; it is removed when the node is cleaned up. Adding or removing listeners while an
// event is being delivered is safe: changes count from the next event.

#include <functional>
#include <map>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"

namespace engine {

class Node;

class Touch : public RefCounted {
  public:
    Touch(int id, Vec2 location) : id_(id), start_(location), previous_(location), location_(location) {}
    int getId() const { return id_; }
    // Design points, y up.
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }
    void moveTo(Vec2 p) {
        previous_ = location_;
        location_ = p;
    }

  private:
    int id_;
    Vec2 start_, previous_, location_;
};

class EventListener : public RefCounted {
  public:
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }
    // The node whose scene-graph place orders this listener; null for fixed priority. Not owned.
    Node* getNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }
    bool isRegistered() const { return registered_; }

  private:
    friend class EventDispatcher;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    unsigned long long seq_ = 0;
};

class TouchListener : public EventListener {
  public:
    static Ptr<TouchListener> create() { return make<TouchListener>(); }
    // Return true to claim the touch.
    std::function<bool(Touch*)> onTouchBegan;
    std::function<void(Touch*)> onTouchMoved;
    std::function<void(Touch*)> onTouchEnded;
    std::function<void(Touch*)> onTouchCancelled;
    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }

  private:
    bool swallow_ = false;
};

class KeyListener : public EventListener {
  public:
    static Ptr<KeyListener> create() { return make<KeyListener>(); }
    std::function<void(int code)> onKeyPressed;
    std::function<void(int code)> onKeyReleased;
};

class EventDispatcher {
  public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Ordered by the node's place in the running scene's drawing, front first.
    void addListenerWithSceneGraphPriority(Ptr<TouchListener> listener, Node* node);
    void addListenerWithSceneGraphPriority(Ptr<KeyListener> listener, Node* node);
    // Lower first; negative ones come before node listeners, the rest after them.
    void addListenerWithFixedPriority(Ptr<TouchListener> listener, int priority);
    void addListenerWithFixedPriority(Ptr<KeyListener> listener, int priority);
    void removeListener(EventListener* listener);
    void removeListenersForNode(const Node* node);
    void removeAllListeners();
    size_t getListenerCount() const { return touchListeners_.size() + keyListeners_.size(); }

    // Turns all delivery off (and back on).
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }

    // --- events from the shell or tests; points in design coordinates ---
    void dispatchTouchBegan(int id, Vec2 designPoint);
    void dispatchTouchMoved(int id, Vec2 designPoint);
    void dispatchTouchEnded(int id, Vec2 designPoint);
    void dispatchTouchCancelled(int id, Vec2 designPoint);
    // Cancels every touch in progress (e.g. the app went to the background).
    void cancelAllTouches();
    void dispatchKeyPressed(int code);
    void dispatchKeyReleased(int code);

  private:
    struct ActiveTouch {
        Ptr<Touch> touch;
        std::vector<Ptr<TouchListener>> claimers;
    };
    template <typename L>
    void add(std::vector<Ptr<L>>& list, Ptr<L> listener, Node* node, int priority);
    template <typename L>
    std::vector<Ptr<L>> ordered(const std::vector<Ptr<L>>& list) const;
    bool isActive(const EventListener& l) const;
    void finishTouch(int id, Vec2 p, bool cancelled);

    std::vector<Ptr<TouchListener>> touchListeners_;
    std::vector<Ptr<KeyListener>> keyListeners_;
    std::map<int, ActiveTouch> touches_;
    unsigned long long seq_ = 0;
    bool enabled_ = true;
};

}  // namespace engine
