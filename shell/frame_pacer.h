#pragma once
// Paces the window's frame loop: frames start one animation interval apart and never closer, whatever the
// display's refresh rate (the physics step follows the frame, so a 144 Hz screen must not speed it up).
// Deadlines advance by whole intervals, so the small overshoot of each sleep does not add up to a slower
// game; a frame that comes in more than an interval late (a stall) starts the count afresh instead of
// being followed by a burst of unpaced frames.

#include <chrono>
#include <optional>

namespace shell {

class FramePacer {
  public:
    using Clock = std::chrono::steady_clock;

    // Called once the frame that started at `frameStart` has been drawn and shown (at `now`): how long to
    // wait before the next one starts. An interval that is not above 0 counts as 1/60 s.
    Clock::duration waitAfterFrame(Clock::time_point frameStart, Clock::time_point now,
                                   double intervalSeconds);

  private:
    // When the frame now ending was due to start.
    std::optional<Clock::time_point> due_;
};

}  // namespace shell
