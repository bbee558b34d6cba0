#include "shell/frame_pacer.h"

namespace shell {

FramePacer::Clock::duration FramePacer::waitAfterFrame(Clock::time_point frameStart, Clock::time_point now,
                                                       double intervalSeconds) {
    if (!(intervalSeconds > 0)) intervalSeconds = 1.0 / 60;
    const auto interval =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(intervalSeconds));
    // The first frame, or one that started more than an interval after it was due: count from its start.
    if (!due_ || frameStart > *due_ + interval) due_ = frameStart;
    *due_ += interval;
    return *due_ > now ? *due_ - now : Clock::duration::zero();
}

}  // namespace shell
