// The window's frame pacing on a simulated clock: the frame rate the game asked for, whatever the display.

#include "shell/frame_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace {

using shell::FramePacer;
using Clock = FramePacer::Clock;
using std::chrono::duration;
using std::chrono::microseconds;

// Runs frames for `seconds` of simulated time. Each frame takes `work`, then waits for the next vblank of
// a display refreshing at `hz` (0: no vsync), then sleeps what the pacer asks plus `overshoot` (a sleep
// never wakes on time). Returns the start time of every frame, in seconds.
std::vector<double> simulate(double seconds, double hz, microseconds work, microseconds overshoot,
                             double interval = 1.0 / 60) {
    FramePacer pacer;
    const Clock::time_point t0{};
    Clock::time_point t = t0;
    std::vector<double> starts;
    while (duration<double>(t - t0).count() < seconds) {
        const Clock::time_point start = t;
        starts.push_back(duration<double>(t - t0).count());
        t += work;
        if (hz > 0) {
            const double now = duration<double>(t - t0).count();
            const double vblank = std::ceil(now * hz) / hz;
            t = t0 + std::chrono::duration_cast<Clock::duration>(duration<double>(vblank));
        }
        const Clock::duration wait = pacer.waitAfterFrame(start, t, interval);
        if (wait > Clock::duration::zero()) t += wait + overshoot;
    }
    return starts;
}

double shortestGap(const std::vector<double>& starts) {
    double gap = 1e9;
    for (size_t i = 1; i < starts.size(); ++i)
        gap = std::min(gap, starts[i] - starts[i - 1]);
    return gap;
}

TEST(FramePacer, SixtyFramesASecondWhateverTheDisplay) {
    struct Case {
        const char* name;
        double hz;
        int workUs, overshootUs;
    };
    const Case cases[] = {
        {"no vsync, quick frames", 0, 2000, 0}, {"no vsync, sleeps that overshoot", 0, 3000, 900},
        {"144 Hz display", 144, 2000, 300},     {"240 Hz display", 240, 1000, 300},
        {"60 Hz display", 60, 5000, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto starts = simulate(10.0, c.hz, microseconds(c.workUs), microseconds(c.overshootUs));
        // Never faster than 60 a second; the overshoot of the sleeps is caught up, not lost.
        EXPECT_LE(starts.size(), 601u);
        EXPECT_GE(starts.size(), 590u);
        EXPECT_GT(shortestGap(starts), 1.0 / 60 - 0.0011);
    }
}

TEST(FramePacer, AStallIsNotFollowedByABurstOfFrames) {
    FramePacer pacer;
    const auto interval = std::chrono::duration_cast<Clock::duration>(duration<double>(1.0 / 60));
    const auto work = microseconds(2000);
    Clock::time_point start{};
    for (int i = 0; i < 10; ++i)
        start += work + pacer.waitAfterFrame(start, start + work, 1.0 / 60);
    // A frame that took half a second (a dragged window): the next one starts at once, and the one after
    // it waits a whole interval again rather than catching up on the thirty frames missed.
    EXPECT_EQ(pacer.waitAfterFrame(start, start + std::chrono::milliseconds(500), 1.0 / 60),
              Clock::duration::zero());
    start += std::chrono::milliseconds(500);
    EXPECT_EQ(pacer.waitAfterFrame(start, start + work, 1.0 / 60), interval - work);
    start += interval;
    // A frame slower than the interval is followed at once by the next.
    EXPECT_EQ(pacer.waitAfterFrame(start, start + interval + work, 1.0 / 60), Clock::duration::zero());
    // An interval that is not set is 1/60 s.
    FramePacer fresh;
    EXPECT_EQ(fresh.waitAfterFrame(Clock::time_point{}, Clock::time_point{}, 0), interval);
}

}  // namespace
