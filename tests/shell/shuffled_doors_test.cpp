// Level 67 shuffles which key opens which of its last three doors from the attempt's own seed, so a
// recording of it must replay exactly in any fresh process, while fresh attempts with other seeds may meet
// the doors in another order.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>

#include "tumbo_process.h"

namespace {

using namespace tumbo_test;

class ShuffledDoors : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(tumboPath().empty()) << "tumbo not built next to the tests";
        dir = fs::temp_directory_path() / ("tumbo_shuffled_doors_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    struct Run {
        std::string outcome, stateHash, levelTime;
    };
    // One replay in a process of its own, with a data folder of its own.
    Run replay(const fs::path& rec, int n) {
        const fs::path stats = dir / ("stats_" + std::to_string(n) + ".json");
        const fs::path data = dir / ("data_" + std::to_string(n));
        Result r = runTumbo(
            {"--replay", rec.string(), "--no-draw", "--data-dir", data.string(), "--stats", stats.string()},
            dir / "out.txt");
        EXPECT_EQ(r.exitCode, 0) << r.output;
        const std::string json = readFile(stats);
        return {jsonField(json, "outcome"), jsonField(json, "state_hash"), jsonField(json, "level_time")};
    }
    // The recording with its seed line replaced.
    fs::path withSeed(const fs::path& rec, int seed) {
        const std::string text = std::regex_replace(readFile(rec), std::regex("\nseed [0-9]+\n"),
                                                    "\nseed " + std::to_string(seed) + "\n");
        const fs::path out = dir / ("seed_" + std::to_string(seed) + ".rec");
        std::ofstream(out) << text;
        return out;
    }

    fs::path dir;
    const fs::path timeRun = fs::path(TUMBO_FIXTURE_DIR) / "recordings" / "level_67_time.rec";
};

TEST_F(ShuffledDoors, Level67ReplaysTheSameInEveryFreshProcess) {
    const Run first = replay(timeRun, 0);
    EXPECT_EQ(first.outcome, "\"won\"");
    ASSERT_FALSE(first.stateHash.empty());
    for (int n = 1; n <= 3; ++n) {
        const Run again = replay(timeRun, n);
        EXPECT_EQ(again.outcome, first.outcome) << "process " << n;
        EXPECT_EQ(again.stateHash, first.stateHash) << "process " << n;
        EXPECT_EQ(again.levelTime, first.levelTime) << "process " << n;
    }
}

TEST_F(ShuffledDoors, Level67AttemptsWithOtherSeedsCanMeetOtherDoors) {
    // The same inputs: the run takes the first key it finds and the tunnel it opened with seed 1. Another
    // seed that hands that key another door sends the ball into a shut tunnel, so some of these end apart.
    const Run seed1 = replay(withSeed(timeRun, 1), 0);
    ASSERT_EQ(seed1.outcome, "\"won\"");
    std::set<std::string> hashes = {seed1.stateHash};
    int lost = 0;
    for (int seed = 2; seed <= 8; ++seed) {
        const Run r = replay(withSeed(timeRun, seed), seed);
        hashes.insert(r.stateHash);
        if (r.outcome != "\"won\"") ++lost;
    }
    EXPECT_GT(hashes.size(), 1u) << "every seed played out the same";
    EXPECT_GT(lost, 0) << "no seed handed the first key another door";
}

}  // namespace
