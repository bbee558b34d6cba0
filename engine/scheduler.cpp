#include "engine/scheduler.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace engine {

namespace {

struct UpdateEntry {
    const void* target;
    int priority;
    unsigned long long seq;
    SchedulerCallback cb;
    bool removed = false;
};

struct Timer {
    const void* target;
    std::string key;
    SchedulerCallback cb;
    float interval;
    unsigned repeat;  // extra calls after the first
    float delay;
    bool inDelay;
    float elapsed = 0;
    unsigned long long calls = 0;
    bool removed = false;
};

}  // namespace

// Entries are shared pointers so that a callback removed (or replaced) while it runs stays alive until it
// returns; removed entries are only marked during a step and swept once the step is over.
struct Scheduler::Impl {
    std::vector<std::shared_ptr<UpdateEntry>> updates;  // sorted by (priority, seq)
    std::vector<std::shared_ptr<UpdateEntry>> pendingUpdates;
    std::unordered_map<const void*, std::shared_ptr<UpdateEntry>> updateByTarget;

    std::vector<std::shared_ptr<Timer>> timers;  // in the order they were scheduled
    std::map<std::pair<const void*, std::string>, std::shared_ptr<Timer>> timerByKey;
    std::unordered_map<const void*, int> timerCount;  // live timers per target, for the target sweep

    std::unordered_set<const void*> paused;
    unsigned long long seq = 0;
    int stepping = 0;
    bool dirty = false;

    bool isPaused(const void* t) const { return !paused.empty() && paused.count(t) != 0; }

    void insertUpdate(std::shared_ptr<UpdateEntry> e) {
        auto it = std::upper_bound(updates.begin(), updates.end(), e, [](const auto& a, const auto& b) {
            return a->priority != b->priority ? a->priority < b->priority : a->seq < b->seq;
        });
        updates.insert(it, std::move(e));
    }

    void removeUpdate(const void* target) {
        auto it = updateByTarget.find(target);
        if (it == updateByTarget.end()) return;
        it->second->removed = true;
        updateByTarget.erase(it);
        dirty = true;
        if (!stepping) sweep();
    }

    void removeTimer(std::map<std::pair<const void*, std::string>, std::shared_ptr<Timer>>::iterator it) {
        it->second->removed = true;
        auto c = timerCount.find(it->second->target);
        if (c != timerCount.end() && --c->second == 0) timerCount.erase(c);
        timerByKey.erase(it);
        dirty = true;
    }

    void sweep() {
        if (!dirty || stepping) return;
        dirty = false;
        std::erase_if(updates, [](const auto& e) { return e->removed; });
        std::erase_if(timers, [](const auto& t) { return t->removed; });
    }
};

Scheduler::Scheduler() : impl_(std::make_unique<Impl>()) {}
Scheduler::~Scheduler() = default;

void Scheduler::scheduleUpdate(const void* target, int priority, SchedulerCallback cb, bool paused) {
    if (!cb) return;
    Impl& m = *impl_;
    // One update per target: a second call changes its priority and callback.
    m.removeUpdate(target);
    auto e = std::make_shared<UpdateEntry>(UpdateEntry{target, priority, m.seq++, std::move(cb)});
    m.updateByTarget[target] = e;
    if (paused) m.paused.insert(target);
    // Added while stepping: joins after the step, so it first runs next frame.
    if (m.stepping)
        m.pendingUpdates.push_back(std::move(e));
    else
        m.insertUpdate(std::move(e));
}

void Scheduler::unscheduleUpdate(const void* target) {
    impl_->removeUpdate(target);
}

void Scheduler::schedule(const void* target, const std::string& key, SchedulerCallback cb, float interval,
                         unsigned repeat, float delay, bool paused) {
    if (!cb) return;
    Impl& m = *impl_;
    auto k = std::make_pair(target, key);
    auto it = m.timerByKey.find(k);
    if (it != m.timerByKey.end()) m.removeTimer(it);
    interval = std::max(0.0f, interval);
    delay = std::max(0.0f, delay);
    auto t = std::make_shared<Timer>(Timer{target, key, std::move(cb), interval, repeat, delay, delay > 0});
    m.timerByKey.emplace(k, t);
    ++m.timerCount[target];
    if (paused) m.paused.insert(target);
    // Appended: a step in progress only walks the timers that existed when it began.
    m.timers.push_back(std::move(t));
    m.sweep();
}

void Scheduler::scheduleOnce(const void* target, const std::string& key, SchedulerCallback cb, float delay,
                             bool paused) {
    schedule(target, key, std::move(cb), 0, 0, delay, paused);
}

void Scheduler::unschedule(const void* target, const std::string& key) {
    Impl& m = *impl_;
    auto it = m.timerByKey.find({target, key});
    if (it == m.timerByKey.end()) return;
    m.removeTimer(it);
    m.sweep();
}

bool Scheduler::isScheduled(const void* target, const std::string& key) const {
    return impl_->timerByKey.count({target, key}) != 0;
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    Impl& m = *impl_;
    m.removeUpdate(target);
    if (m.timerCount.count(target)) {
        auto it = m.timerByKey.lower_bound({target, std::string()});
        while (it != m.timerByKey.end() && it->first.first == target) {
            auto next = std::next(it);
            m.removeTimer(it);
            it = next;
        }
    }
    m.paused.erase(target);
    m.sweep();
}

void Scheduler::unscheduleAll() {
    Impl& m = *impl_;
    std::vector<const void*> targets;
    for (auto& [t, e] : m.updateByTarget)
        if (e->priority >= kSystemPriorityEnd) targets.push_back(t);
    for (auto* t : targets)
        m.removeUpdate(t);
    std::erase_if(m.pendingUpdates, [](const auto& e) { return e->removed; });
    while (!m.timerByKey.empty())
        m.removeTimer(m.timerByKey.begin());
    m.sweep();
}

void Scheduler::pauseTarget(const void* target) {
    impl_->paused.insert(target);
}
void Scheduler::resumeTarget(const void* target) {
    impl_->paused.erase(target);
}
bool Scheduler::isTargetPaused(const void* target) const {
    return impl_->isPaused(target);
}

void Scheduler::update(float dt) {
    Impl& m = *impl_;
    if (!(dt > 0)) dt = 0;  // also catches NaN
    dt *= timeScale_;
    ++m.stepping;

    // Walk by index over the entries that existed when the step began: anything added by a callback,
    // in either phase, waits for the next frame.
    const size_t nUpdates = m.updates.size();
    const size_t nTimers = m.timers.size();
    for (size_t i = 0; i < nUpdates; ++i) {
        std::shared_ptr<UpdateEntry> e = m.updates[i];  // kept alive while it runs
        if (e->removed || m.isPaused(e->target)) continue;
        e->cb(dt);
    }

    // Keyed timers in the order they were scheduled.
    for (size_t i = 0; i < nTimers; ++i) {
        std::shared_ptr<Timer> t = m.timers[i];
        if (t->removed || m.isPaused(t->target)) continue;
        t->elapsed += dt;
        float fireDt;
        if (t->inDelay) {
            if (t->elapsed < t->delay) continue;
            t->inDelay = false;
            fireDt = t->elapsed;
        } else if (t->interval > 0) {
            if (t->elapsed < t->interval) continue;
            fireDt = t->elapsed;
        } else {
            fireDt = t->elapsed;
        }
        // A long frame fires an interval timer once with the whole accumulated time rather than
        // many times in a row.
        t->elapsed = 0;
        ++t->calls;
        bool last = t->repeat != kRepeatForever && t->calls > t->repeat;
        if (last) {
            auto it = m.timerByKey.find({t->target, t->key});
            if (it != m.timerByKey.end() && it->second == t) m.removeTimer(it);
        }
        t->cb(fireDt);
    }

    --m.stepping;
    if (!m.stepping) {
        for (auto& e : m.pendingUpdates)
            if (!e->removed) m.insertUpdate(std::move(e));
        m.pendingUpdates.clear();
        m.sweep();
    }
}

}  // namespace engine
