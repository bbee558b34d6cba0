#include "engine/action.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/node.h"

namespace engine {

namespace {
// Lets float frame times that add up to a duration on paper count as reaching it.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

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
    bool done = isDone();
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
    // Stop without touching targets that may already be gone: only clear the actions' links.
    for (auto& e : elements_)
        for (auto& a : e->actions)
            if (a) a->Action::stop();
}

ActionRunner::Element* ActionRunner::find(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

void ActionRunner::addAction(Ptr<Action> action, Node* target, bool paused) {
    if (!action || !target) return;
    if (action->getTarget()) {
        log("ActionRunner: action is already running; run a clone instead");
        return;
    }
    Element* e = find(target);
    if (!e) {
        elements_.push_back(std::make_unique<Element>(Element{target, {}, paused}));
        e = elements_.back().get();
        byTarget_[target] = e;
    }
    e->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionRunner::removeAt(Element& e, size_t index) {
    Ptr<Action> a = std::move(e.actions[index]);
    if (stepping_) {
        dirty_ = true;  // the slot stays as a hole until the step is over
    } else {
        e.actions.erase(e.actions.begin() + static_cast<long>(index));
    }
    if (a && a->getTarget()) a->stop();
}

void ActionRunner::removeAction(Action* action) {
    if (!action) return;
    Element* e = find(action->getTarget());
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i)
        if (e->actions[i].get() == action) {
            removeAt(*e, i);
            return;
        }
}

void ActionRunner::removeActionByTag(int tag, const Node* target) {
    Element* e = find(target);
    if (!e || tag == Action::kInvalidTag) return;
    for (size_t i = 0; i < e->actions.size(); ++i)
        if (e->actions[i] && e->actions[i]->getTag() == tag) {
            removeAt(*e, i);
            return;
        }
}

void ActionRunner::removeAllActionsFromTarget(const Node* target) {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return;
    Element* e = it->second;
    byTarget_.erase(it);
    e->removed = true;
    dirty_ = true;
    // Take the actions out first: stopping one may run code that touches this runner again.
    std::vector<Ptr<Action>> actions = std::move(e->actions);
    e->actions.clear();
    for (auto& a : actions)
        if (a && a->getTarget()) a->stop();
    sweep();
}

void ActionRunner::removeAllActions() {
    std::vector<const Node*> targets;
    for (auto& [t, e] : byTarget_)
        targets.push_back(t);
    for (auto* t : targets)
        removeAllActionsFromTarget(t);
}

Action* ActionRunner::getActionByTag(int tag, const Node* target) const {
    Element* e = find(target);
    if (!e || tag == Action::kInvalidTag) return nullptr;
    for (auto& a : e->actions)
        if (a && a->getTag() == tag) return a.get();
    return nullptr;
}

size_t ActionRunner::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* e = find(target);
    if (!e) return 0;
    return static_cast<size_t>(
        std::count_if(e->actions.begin(), e->actions.end(), [](auto& a) { return bool(a); }));
}

size_t ActionRunner::getNumberOfRunningActions() const {
    size_t n = 0;
    for (auto& [t, e] : byTarget_)
        n += getNumberOfRunningActionsInTarget(t);
    return n;
}

void ActionRunner::pauseTarget(const Node* target) {
    if (Element* e = find(target)) e->paused = true;
}
void ActionRunner::resumeTarget(const Node* target) {
    if (Element* e = find(target)) e->paused = false;
}
bool ActionRunner::isTargetPaused(const Node* target) const {
    Element* e = find(target);
    return e && e->paused;
}

void ActionRunner::sweep() {
    if (stepping_ || !dirty_) return;
    dirty_ = false;
    for (auto& e : elements_)
        if (!e->removed) std::erase_if(e->actions, [](const Ptr<Action>& a) { return !a; });
    std::erase_if(elements_,
                  [](const std::unique_ptr<Element>& e) { return e->removed || e->actions.empty(); });
    // Elements that were emptied are gone from the list; forget them in the index too.
    if (byTarget_.size() != elements_.size()) {
        byTarget_.clear();
        for (auto& e : elements_)
            byTarget_[e->target] = e.get();
    }
}

void ActionRunner::update(float dt) {
    ++stepping_;
    const size_t nElements = elements_.size();
    for (size_t i = 0; i < nElements; ++i) {
        Element* e = elements_[i].get();
        if (e->removed || e->paused) continue;
        // Keep the target alive while its actions run (an action may remove it from its parent).
        Ptr<Node> keep(e->target->refCount() > 0 ? e->target : nullptr);
        const size_t nActions = e->actions.size();
        for (size_t j = 0; j < nActions && !e->removed && !e->paused; ++j) {
            Ptr<Action> a = e->actions[j];
            if (!a) continue;
            a->step(dt);
            if (e->removed || j >= e->actions.size() || e->actions[j] != a) continue;  // removed while it ran
            if (a->isDone()) {
                e->actions[j].reset();
                dirty_ = true;
                if (a->getTarget()) a->stop();
            }
        }
        if (e->actions.empty()) dirty_ = true;
    }
    --stepping_;
    if (!stepping_) sweep();
}

}  // namespace engine
