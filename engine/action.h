#pragma once
// Actions change a node over time. The stage's ActionRunner steps every running action once a frame
// (as the scheduler's first update, before any node's own update), removes the finished ones and
// the ones of nodes that were cleaned up.

#include <memory>
#include <vector>

#include "engine/ref.h"

namespace engine {

class Node;

class Action : public RefCounted {
  public:
    static constexpr int kInvalidTag = -1;

    Action() = default;
    ~Action() override = default;

    // Actions come from a small pool of their own, so that the actions a frame steps lie close together
    // in memory instead of scattered between nodes (a frame of many actions is bound by memory latency).
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);

    // A fresh copy, not started.
    virtual Ptr<Action> clone() const = 0;
    virtual bool isDone() const { return true; }
    // Called once before the first step; the target is not owned.
    virtual void startWithTarget(Node* target);
    // Called when the action ends or is removed; it no longer touches its target.
    virtual void stop();
    // Advances by dt seconds.
    virtual void step(float dt) = 0;
    // Applies the state at progress t (0 at the start, 1 at the end; eases may go slightly beyond).
    virtual void update(float t);

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

  protected:
    Node* target_ = nullptr;  // not owned

  private:
    int tag_ = kInvalidTag;
};

// An action with a length in seconds (0 for instant ones).
class FiniteTimeAction : public Action {
  public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d > 0 ? d : 0; }
    Ptr<FiniteTimeAction> cloneFinite() const;

  protected:
    float duration_ = 0;
};

class ActionInterval : public FiniteTimeAction {
  public:
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    // Steps by dt and returns the time left over past the end once done (>= 0), or -1 while running.
    // Containers use it to carry a long frame's remainder into what follows.
    float stepCarry(float dt);
    float getElapsed() const { return static_cast<float>(elapsed_); }
    Ptr<ActionInterval> cloneInterval() const;

  protected:
    explicit ActionInterval(float duration = 0) { setDuration(duration); }
    double elapsed_ = 0;  // double so that 60 steps of 1/60 s reach 1 s
};

class ActionInstant : public FiniteTimeAction {
  public:
    bool isDone() const override { return done_; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;

  private:
    bool done_ = false;
};

// Runs the actions of every node, in the order they were started. Targets are not owned: a node
// removes its actions when it is cleaned up or destroyed. Adding or removing actions while stepping is
// safe; actions added during a step are first stepped on the next frame.
class ActionRunner {
  public:
    ActionRunner();
    ~ActionRunner();
    ActionRunner(const ActionRunner&) = delete;
    ActionRunner& operator=(const ActionRunner&) = delete;

    void addAction(Ptr<Action> action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, const Node* target);
    void removeAllActionsFromTarget(const Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;

    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);
    bool isTargetPaused(const Node* target) const;

    void update(float dt);

  private:
    // One flat array, so a frame walks memory in order; removed entries leave a hole until the next sweep.
    struct Entry {
        Ptr<Action> action;
        Node* target;  // not owned
    };
    void removeAt(size_t index);
    void sweep();

    std::vector<Entry> entries_;
    // Actions removed while stepping: released once the step is over, since one of them may be running.
    std::vector<Ptr<Action>> graveyard_;
    size_t live_ = 0;
    int stepping_ = 0;
    bool dirty_ = false;
};

}  // namespace engine
