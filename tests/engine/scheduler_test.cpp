/*
 * Drives the scheduler by hand, with no clock: each test makes its own, registers callbacks under
 * a target address and, for timers, a string key, then calls update with chosen time steps. The
 * callbacks record their calls in locals, which are compared afterwards. Within one step the
 * per-frame updates run first, by priority, and the keyed timers follow. Several callbacks change
 * the schedule while it is being run, which is where the order of removal and addition matters
 * most.
 */
#include "engine/scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Targets are only compared by address.
int A, B, C, D;

// Lower numbers run first, so -1 comes before 0 and 5. A and C tie at 5 and keep the order in
// which they were scheduled.
TEST(SchedulerTest, UpdatesRunByPriorityWithTiesInScheduleOrder) {
    Scheduler s;
    std::vector<std::string> order;
    s.scheduleUpdate(&A, 5, [&](float) { order.push_back("A5"); });
    s.scheduleUpdate(&B, -1, [&](float) { order.push_back("B-1"); });
    s.scheduleUpdate(&C, 5, [&](float) { order.push_back("C5"); });
    s.scheduleUpdate(&D, 0, [&](float) { order.push_back("D0"); });
    s.update(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"B-1", "D0", "A5", "C5"}));
}

TEST(SchedulerTest, RemovedDuringAStepDoesNotRunAddedRunsFromNextFrame) {
    Scheduler s;
    std::vector<std::string> order;
    bool added = false;
    s.scheduleUpdate(&A, 0, [&](float) {
        order.push_back("A");
        s.unscheduleUpdate(&B);     // later this frame: must not run
        s.unschedule(&C, "timer");  // a timer: must not run either
        // A runs again in the second step; the flag keeps it from scheduling D twice.
        if (!added) {
            added = true;
            s.scheduleUpdate(&D, -10, [&](float) { order.push_back("D"); });  // sorts first, but next frame
            s.schedule(
                &D, "t", [&](float) { order.push_back("Dt"); }, 0);
        }
    });
    s.scheduleUpdate(&B, 1, [&](float) { order.push_back("B"); });
    s.schedule(
        &C, "timer", [&](float) { order.push_back("C"); }, 0);
    s.update(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"A"}));
    order.clear();
    s.update(0.1f);
    // D now leads with priority -10. Its timer comes last, because timers run after all updates
    // whatever the priority.
    EXPECT_EQ(order, (std::vector<std::string>{"D", "A", "Dt"}));
}

TEST(SchedulerTest, CallbacksMayUnscheduleThemselvesOrTheirTarget) {
    Scheduler s;
    int self = 0, target = 0, all = 0, other = 0;
    s.schedule(
        &A, "self",
        [&](float) {
            ++self;
            // The entry is removed while its own callback is still running.
            s.unschedule(&A, "self");
        },
        0);
    s.schedule(
        &B, "one",
        [&](float) {
            ++target;
            s.unscheduleAllForTarget(&B);
        },
        0);
    s.schedule(
        &B, "two", [&](float) { ++target; }, 0);
    // Scheduled after both timers of B, yet it runs before them, so it gets its one call before
    // "one" removes everything B has.
    s.scheduleUpdate(&B, 0, [&](float) { ++target; });
    s.update(0.1f);
    s.update(0.1f);
    EXPECT_EQ(self, 1);
    EXPECT_EQ(target, 2);  // the update (first) and "one"; "two" was removed before its turn
    EXPECT_FALSE(s.isScheduled(&B, "two"));

    s.schedule(
        &C, "all",
        [&](float) {
            ++all;
            // Called from within the timer pass, so it also has to stop "other", whose turn would
            // come later in this same step.
            s.unscheduleAll();
        },
        0);
    s.schedule(
        &D, "other", [&](float) { ++other; }, 0);
    s.update(0.1f);
    s.update(0.1f);
    EXPECT_EQ(all, 1);
    EXPECT_EQ(other, 0);
}

TEST(SchedulerTest, UnscheduleAllKeepsTheEngineUpdates) {
    Scheduler s;
    int system = 0, user = 0;
    // Entries at the system priority survive unscheduleAll, so user code can't switch off the
    // engine's own updates with it.
    s.scheduleUpdate(&A, Scheduler::kSystemPriority, [&](float) { ++system; });
    s.scheduleUpdate(&B, 0, [&](float) { ++user; });
    s.unscheduleAll();
    s.update(0.1f);
    EXPECT_EQ(system, 1);
    EXPECT_EQ(user, 0);
}

TEST(SchedulerTest, IntervalTimersFireOncePerTickWithTheAccumulatedTime) {
    Scheduler s;
    std::vector<float> fired;
    s.schedule(
        &A, "every", [&](float dt) { fired.push_back(dt); }, 1.0f);
    s.update(0.6f);
    EXPECT_TRUE(fired.empty());
    s.update(0.6f);
    ASSERT_EQ(fired.size(), 1u);
    // 0.6 is short of the interval and 0.6 + 0.6 = 1.2 passes it. The callback gets the whole 1.2,
    // and no 0.2 is carried over: the next call reports 10.0, not 10.2.
    EXPECT_FLOAT_EQ(fired[0], 1.2f);
    // A long frame covering many intervals fires once, not in a burst.
    s.update(10.0f);
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_FLOAT_EQ(fired[1], 10.0f);
}

TEST(SchedulerTest, RepeatCountsAndDelays) {
    struct Case {
        const char* name;
        float interval;
        unsigned repeat;
        float delay;
        std::vector<float> ticks;
        unsigned expectedCalls;
    };
    // The repeat count is the number of calls after the first, so 2 stops at three although five
    // ticks are long enough. A delay takes the place of the first interval: 1 + 0.9 = 1.9 is short
    // of 2, and 2.1 fires without waiting another second.
    const Case cases[] = {
        {"repeat 2 means three calls", 0.5f, 2, 0, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, 3},
        {"delay before the first call", 1.0f, 0, 2.0f, {1, 0.9f}, 0},
        {"delay passed", 1.0f, 0, 2.0f, {1, 0.9f, 0.2f}, 1},
        {"every frame", 0, Scheduler::kRepeatForever, 0, {0.1f, 0.1f, 0.1f}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scheduler s;
        unsigned calls = 0;
        s.schedule(
            &A, "k", [&](float) { ++calls; }, c.interval, c.repeat, c.delay);
        for (float t : c.ticks)
            s.update(t);
        EXPECT_EQ(calls, c.expectedCalls);
    }
}

TEST(SchedulerTest, OneShotWithDelayFiresOnceWhenTheDelayHasPassed) {
    Scheduler s;
    std::vector<float> fired;
    s.scheduleOnce(
        &A, "once", [&](float dt) { fired.push_back(dt); }, 1.0f);
    s.update(0.4f);
    EXPECT_TRUE(fired.empty());
    EXPECT_TRUE(s.isScheduled(&A, "once"));
    s.update(5.0f);  // one long frame well past the delay
    ASSERT_EQ(fired.size(), 1u);
    // The callback gets all the time since scheduling, 0.4 + 5.0, and not just the part past the
    // delay.
    EXPECT_FLOAT_EQ(fired[0], 5.4f);
    EXPECT_FALSE(s.isScheduled(&A, "once"));
    s.update(5.0f);
    EXPECT_EQ(fired.size(), 1u);
}

TEST(SchedulerTest, AOneShotCanRescheduleItsOwnKey) {
    Scheduler s;
    int calls = 0;
    // The lambda refers to this variable to schedule itself again, so it has to live as long as
    // the updates go on.
    std::function<void(float)> again = [&](float) {
        if (++calls < 3) s.scheduleOnce(&A, "k", again, 0);
    };
    s.scheduleOnce(&A, "k", again, 0);
    for (int i = 0; i < 5; ++i)
        s.update(0.1f);
    // The finished one-shot may not take the new entry under the same key away with it. Five steps
    // leave room to show that it stops at three.
    EXPECT_EQ(calls, 3);
}

TEST(SchedulerTest, ReschedulingAKeyReplacesItsTiming) {
    Scheduler s;
    int first = 0, second = 0;
    s.schedule(
        &A, "k", [&](float) { ++first; }, 0);
    // Same target and key, so this replaces both callback and interval. Two steps of 0.5 reach 1.0
    // exactly, which already counts as due.
    s.schedule(
        &A, "k", [&](float) { ++second; }, 1.0f);
    s.update(0.5f);
    s.update(0.5f);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST(SchedulerTest, PausedTargetsKeepTheirSchedules) {
    Scheduler s;
    int updates = 0, timer = 0;
    s.scheduleUpdate(&A, 0, [&](float) { ++updates; });
    s.schedule(
        &A, "k", [&](float) { ++timer; }, 0);
    // One pause covers the target's update and its timers alike, and resuming brings both back
    // without scheduling them again.
    s.pauseTarget(&A);
    s.update(0.1f);
    EXPECT_TRUE(s.isTargetPaused(&A));
    EXPECT_EQ(updates + timer, 0);
    s.resumeTarget(&A);
    s.update(0.1f);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(timer, 1);
    // Scheduled as paused: waits for a resume.
    int late = 0;
    // The last argument starts this timer paused, although its target was never paused by a call.
    s.schedule(
        &B, "k", [&](float) { ++late; }, 0, Scheduler::kRepeatForever, 0, true);
    s.update(0.1f);
    EXPECT_EQ(late, 0);
    s.resumeTarget(&B);
    s.update(0.1f);
    EXPECT_EQ(late, 1);
}

TEST(SchedulerTest, TimeScaleScalesTheDt) {
    Scheduler s;
    float got = 0;
    s.scheduleUpdate(&A, 0, [&](float dt) { got = dt; });
    s.setTimeScale(0.5f);
    s.update(0.2f);
    EXPECT_FLOAT_EQ(got, 0.1f);
}

}  // namespace
