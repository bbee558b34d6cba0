#pragma once
// Per-frame, interval and one-shot callbacks, keyed by (target, key). Safe to change while stepping:
// a callback removed during a step does not run again; one added runs from the next frame.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

using SchedulerCallback = std::function<void(float dt)>;

class Scheduler {
  public:
    static constexpr unsigned kRepeatForever = 0xfffffffe;
    // Updates from kSystemPriority up to (not including) kSystemPriorityEnd belong to the engine itself
    // (the action runner, a running transition's clock) and survive unscheduleAll().
    static constexpr int kSystemPriority = -2147483647 - 1;
    static constexpr int kSystemPriorityEnd = kSystemPriority + 100;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Every frame, ordered by priority (lower first), ties in the order they were scheduled.
    void scheduleUpdate(const void* target, int priority, SchedulerCallback cb, bool paused = false);
    void unscheduleUpdate(const void* target);

    // interval 0 = every frame; repeat = extra calls after the first (kRepeatForever for no end);
    // delay before the first call. Scheduling an existing key replaces its timing.
    void schedule(const void* target, const std::string& key, SchedulerCallback cb, float interval,
                  unsigned repeat = kRepeatForever, float delay = 0, bool paused = false);
    void scheduleOnce(const void* target, const std::string& key, SchedulerCallback cb, float delay,
                      bool paused = false);
    void unschedule(const void* target, const std::string& key);
    bool isScheduled(const void* target, const std::string& key) const;
    void unscheduleAllForTarget(const void* target);
    void unscheduleAll();

    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // Scales the dt handed to callbacks.
    void setTimeScale(float s) { timeScale_ = s; }
    float getTimeScale() const { return timeScale_; }

    void update(float dt);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    float timeScale_ = 1.0f;
};

}  // namespace engine
