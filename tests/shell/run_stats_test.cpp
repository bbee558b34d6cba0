// The stats file is JSON for scripts: numbers that are not finite (a level time gone wrong, a phase timed
// by a broken clock) are written as null, never as nan or inf, which no JSON reader takes.

#include "shell/run_stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(RunStats, NonFiniteNumbersAreWrittenAsNull) {
    const double bad[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    for (double v : bad) {
        shell::RunStats s;
        s.hasLevel = true;
        s.level = 3;
        s.mode = "time";
        s.levelTime = v;
        s.hasBall = true;
        s.ballX = v;
        s.ballY = 1.5;
        s.phase(shell::Phase::Physics).add(v);
        const std::string json = s.toJson();
        EXPECT_NE(json.find("\"level_time\": null"), std::string::npos) << json;
        EXPECT_NE(json.find("\"ball\": [null, 1.5]"), std::string::npos) << json;
        for (const char* word : {"nan", "inf", "NAN", "INF"})
            EXPECT_EQ(json.find(word), std::string::npos) << word << " in " << json;
    }
}

TEST(RunStats, AStaleReplaySaysWhatItPlayed) {
    shell::RunStats s;
    s.outcome = "stale";
    s.playedOutcome = "lost";
    const std::string json = s.toJson();
    EXPECT_NE(json.find("\"outcome\": \"stale\", \"played_outcome\": \"lost\""), std::string::npos) << json;
    // Without a level there are no level figures to claim.
    EXPECT_NE(json.find("\"score\": null"), std::string::npos) << json;
    EXPECT_EQ(json.find("score_medal"), std::string::npos) << json;
}

}  // namespace
