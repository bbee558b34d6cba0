#include "engine/action.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/node.h"

namespace engine {

namespace {
// Lets float frame times that add up to a duration on paper count as reaching it.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

// --- pool ---

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;  // let the sanitizer see every allocation
#else
constexpr bool kPooled = true;
#endif
constexpr size_t kGrain = 16;
constexpr size_t kClasses = 16;  // pooled sizes up to 256 bytes; bigger ones use the heap
constexpr size_t kSlab = 64 * 1024;

// Free lists per size class, carved from slabs. Single-threaded like the rest of the engine. Slabs are
// kept for the life of the process and reused.
struct ActionPool {
    void* free[kClasses] = {};
    char* cursor = nullptr;
    size_t left = 0;
    std::vector<std::unique_ptr<char[]>> slabs;

    void* take(size_t cls) {
        if (void* p = free[cls]) {
            free[cls] = *static_cast<void**>(p);
            return p;
        }
        size_t bytes = (cls + 1) * kGrain;
        if (left < bytes) {
            slabs.emplace_back(new char[kSlab]);
            cursor = slabs.back().get();
            left = kSlab;
        }
        void* p = cursor;
        cursor += bytes;
        left -= bytes;
        return p;
    }
    void give(void* p, size_t cls) {
        *static_cast<void**>(p) = free[cls];
        free[cls] = p;
    }
};

ActionPool& pool() {
    static ActionPool* p = new ActionPool();  // never destroyed: actions may outlive static destruction
    return *p;
}
}  // namespace

void* Action::operator new(size_t size) {
    size_t cls = (size + kGrain - 1) / kGrain - 1;
    if (!kPooled || cls >= kClasses) return ::operator new(size);
    return pool().take(cls);
}

void Action::operator delete(void* p, size_t size) {
    if (!p) return;
    size_t cls = (size + kGrain - 1) / kGrain - 1;
    if (!kPooled || cls >= kClasses) {
        ::operator delete(p);
        return;
    }
    pool().give(p, cls);
}

void Action::startWithTarget(Node* target) {
    target_ = target;
}
void Action::stop() {
    target_ = nullptr;
}
void Action::update(float) {}

Ptr<FiniteTimeAction> FiniteTimeAction::cloneFinite() const {
    Ptr<Action> c = clone();
    return Ptr<FiniteTimeAction>(static_cast<FiniteTimeAction*>(c.get()));
}

Ptr<ActionInterval> ActionInterval::cloneInterval() const {
    Ptr<Action> c = clone();
    return Ptr<ActionInterval>(static_cast<ActionInterval*>(c.get()));
}

bool ActionInterval::isDone() const {
    return elapsed_ + kTimeEpsilon >= duration_;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

void ActionInterval::step(float dt) {
    stepCarry(dt);
}

float ActionInterval::stepCarry(float dt) {
    if (!(dt > 0)) dt = 0;
    elapsed_ += dt;
    bool done = ActionInterval::isDone();  // not virtual: this is every action's every frame
    float t = done || duration_ <= 0 ? 1.0f : static_cast<float>(elapsed_ / duration_);
    update(t);
    if (!done) return -1;
    return static_cast<float>(std::max(0.0, elapsed_ - duration_));
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    done_ = true;
    update(1);
}

// --- runner ---

ActionRunner::ActionRunner() = default;

ActionRunner::~ActionRunner() {
    // Only clear the actions' links: targets may already be gone, and their code must not run now.
    for (auto& e : entries_)
        if (e.action) e.action->Action::stop();
}

void ActionRunner::addAction(Ptr<Action> action, Node* target, bool paused) {
    if (!action || !target) return;
    if (action->getTarget()) {
        log("ActionRunner: action is already running; run a clone instead");
        return;
    }
    if (paused) target->actionsPaused_ = true;
    ++target->actionCount_;
    ++live_;
    Action* a = action.get();
    entries_.push_back({std::move(action), target});
    a->startWithTarget(target);
}

void ActionRunner::removeAt(size_t index) {
    Entry& e = entries_[index];
    Ptr<Action> a = std::move(e.action);
    if (!a) return;
    --e.target->actionCount_;
    --live_;
    dirty_ = true;  // the hole goes at the next sweep
    if (a->getTarget()) a->stop();
    if (stepping_) graveyard_.push_back(std::move(a));
}

void ActionRunner::removeAction(Action* action) {
    if (!action || !action->getTarget()) return;
    const Node* t = action->getTarget();
    if (t->actionCount_ == 0) return;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].action.get() == action) {
            removeAt(i);
            return;
        }
}

void ActionRunner::removeActionByTag(int tag, const Node* target) {
    if (!target || target->actionCount_ == 0 || tag == Action::kInvalidTag) return;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].target == target && entries_[i].action && entries_[i].action->getTag() == tag) {
            removeAt(i);
            return;
        }
}

void ActionRunner::removeAllActionsFromTarget(const Node* target) {
    if (!target || target->actionCount_ == 0) return;
    // Stopping one may run code that touches this runner again: walk by index and re-check.
    for (size_t i = 0; i < entries_.size() && target->actionCount_ > 0; ++i)
        if (entries_[i].target == target && entries_[i].action) removeAt(i);
}

void ActionRunner::removeAllActions() {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].action) removeAt(i);
    sweep();
}

Action* ActionRunner::getActionByTag(int tag, const Node* target) const {
    if (!target || target->actionCount_ == 0 || tag == Action::kInvalidTag) return nullptr;
    for (auto& e : entries_)
        if (e.target == target && e.action && e.action->getTag() == tag) return e.action.get();
    return nullptr;
}

size_t ActionRunner::getNumberOfRunningActionsInTarget(const Node* target) const {
    return target ? target->actionCount_ : 0;
}

size_t ActionRunner::getNumberOfRunningActions() const {
    return live_;
}

void ActionRunner::pauseTarget(const Node* target) {
    if (target) const_cast<Node*>(target)->actionsPaused_ = true;
}
void ActionRunner::resumeTarget(const Node* target) {
    if (target) const_cast<Node*>(target)->actionsPaused_ = false;
}
bool ActionRunner::isTargetPaused(const Node* target) const {
    return target && target->actionsPaused_;
}

void ActionRunner::sweep() {
    if (stepping_ || !dirty_) return;
    dirty_ = false;
    std::erase_if(entries_, [](const Entry& e) { return !e.action; });
}

void ActionRunner::update(float dt) {
    sweep();
    ++stepping_;
    const size_t n = entries_.size();  // entries added while stepping wait for the next frame
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < n; ++i) {
        // The frame is bound by memory latency, not arithmetic: start fetching what comes next.
        if (i + kAhead < n) {
            __builtin_prefetch(entries_[i + kAhead].action.get());
            __builtin_prefetch(entries_[i + kAhead].target);
        }
        Entry& e = entries_[i];
        Action* a = e.action.get();
        if (!a) continue;
        Node* target = e.target;
        if (target->actionsPaused_) continue;
        // Keep the target alive while its action runs (it may remove the node from its parent); a
        // removed action waits in the graveyard.
        Ptr<Node> keepTarget(target->refCount() > 0 ? target : nullptr);
        a->step(dt);
        // By index again: the step may have appended entries (reallocating) or removed this one.
        Entry& now = entries_[i];
        if (now.action.get() == a && a->isDone()) removeAt(i);
    }
    --stepping_;
    sweep();
    if (!stepping_) graveyard_.clear();
}

}  // namespace engine
