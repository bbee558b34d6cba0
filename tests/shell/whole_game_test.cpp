// The whole game played through: each volume's story recordings one after another in one run of `tumbo`
// (several --replay), the five runs sharing one data folder, so the stored progress carries from level to
// level and from volume to volume as it does for a player. At the end the store must hold every shipped
// level at story gold (and nothing for a level that is not shipped), the lifetime tallies what the runs
// picked up, and the per-volume figures the game shows must be the ones its own medal arithmetic gives for
// that store. Played twice from scratch, every level ends in the same physics state.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "engine/settings_store.h"
#include "game/app/game.h"
#include "tumbo_process.h"

namespace {

using namespace tumbo_test;

constexpr int kVolumes = 5;
constexpr int kPerVolume = 15;

std::vector<int> shippedLevelsOf(int volume) {
    std::vector<int> out;
    for (int n = (volume - 1) * kPerVolume + 1; n <= volume * kPerVolume; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "/assets/Physics/level_%02d.xml", n);
        if (fs::exists(std::string(TUMBO_SOURCE_DIR) + name)) out.push_back(n);
    }
    return out;
}

std::string storyRecording(int level) {
    char name[64];
    std::snprintf(name, sizeof name, "/recordings/level_%02d.rec", level);
    return std::string(TUMBO_FIXTURE_DIR) + name;
}

// The flat objects of the stats' "runs" list, each as its own small JSON text.
std::vector<std::string> runsOf(const std::string& json) {
    std::vector<std::string> out;
    const size_t start = json.find("\"runs\": [");
    if (start == std::string::npos) return out;
    const size_t end = json.find(']', start);
    size_t at = start;
    while ((at = json.find('{', at)) != std::string::npos && at < end) {
        const size_t close = json.find('}', at);
        out.push_back(json.substr(at, close - at + 1));
        at = close;
    }
    return out;
}

// A list of numbers under `key` inside the stats' "progress" block.
std::vector<double> progressList(const std::string& json, const std::string& key) {
    std::vector<double> out;
    const size_t block = json.find("\"progress\": {");
    if (block == std::string::npos) return out;
    size_t at = json.find("\"" + key + "\": [", block);
    if (at == std::string::npos) return out;
    at = json.find('[', at) + 1;
    const size_t end = json.find(']', at);
    while (at < end) {
        char* next = nullptr;
        out.push_back(std::strtod(json.c_str() + at, &next));
        at = static_cast<size_t>(next - json.c_str());
        while (at < end && (json[at] == ',' || json[at] == ' '))
            ++at;
    }
    return out;
}

long num(const std::string& json, const std::string& key) {
    return std::strtol(jsonField(json, key).c_str(), nullptr, 10);
}

struct WholeGame {
    std::map<int, std::string> hashes;  // level -> physics state when its run ended
    int starsGained = 0, enemiesGained = 0;
    int starsTotal = 0, enemiesKilled = 0;
    int deaths = 0;
    std::string lastJson;
};

class WholeGameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(tumboPath().empty()) << "tumbo not built next to the tests";
        root = fs::temp_directory_path() / ("tumbo_whole_game_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    // Plays the five volumes into the data folder `name`; fails the test on any run that is not a gold win.
    WholeGame play(const std::string& name) {
        WholeGame g;
        const fs::path data = root / name;
        for (int v = 1; v <= kVolumes; ++v) {
            const std::vector<int> levels = shippedLevelsOf(v);
            if (levels.empty()) continue;
            std::vector<std::string> args = {"--no-draw", "--data-dir", data.string(), "--stats",
                                             (root / "stats.json").string()};
            for (int n : levels) {
                const std::string rec = storyRecording(n);
                EXPECT_TRUE(fs::exists(rec)) << "level " << n << " ships without its story recording";
                if (!fs::exists(rec)) continue;
                args.push_back("--replay");
                args.push_back(rec);
            }
            fs::remove(root / "stats.json");
            const Result r = runTumbo(args, root / "out.txt");
            const std::string json = readFile(root / "stats.json");
            EXPECT_EQ(r.exitCode, 0) << "volume " << v << "\n" << r.output.substr(0, 4000);
            const std::vector<std::string> runs = runsOf(json);
            EXPECT_EQ(runs.size(), levels.size()) << "volume " << v << " did not play every level\n" << json;
            for (const std::string& run : runs) {
                const int level = static_cast<int>(num(run, "level"));
                EXPECT_EQ(jsonField(run, "outcome"), "\"won\"") << run;
                EXPECT_EQ(num(run, "score_medal"), 3) << run;
                g.hashes[level] = jsonField(run, "state_hash");
                g.starsGained += static_cast<int>(num(run, "stars_gained"));
                g.enemiesGained += static_cast<int>(num(run, "enemies_gained"));
                g.starsTotal += static_cast<int>(num(run, "stars_total"));
                g.enemiesKilled += static_cast<int>(num(run, "enemies_killed"));
                g.deaths += static_cast<int>(num(run, "deaths"));
            }
            g.lastJson = json;
        }
        return g;
    }

    fs::path root;
};

TEST_F(WholeGameTest, EveryLevelEndsAtStoryGoldAndTheFiguresAgreeWithTheStore) {
    const WholeGame g = play("first");
    if (HasFailure()) return;

    // The store as the next launch reads it.
    engine::SettingsStore store;
    store.setFile((root / "first" / "settings.xml").string());
    int lastShipped = 0;
    std::vector<int> medals(Game::kLevelCount + 1, 0);
    for (int v = 1; v <= kVolumes; ++v) {
        const std::vector<int> shipped = shippedLevelsOf(v);
        for (int n = (v - 1) * kPerVolume + 1; n <= v * kPerVolume; ++n) {
            char key[32];
            std::snprintf(key, sizeof key, "level_%02d", n);
            medals[n] = store.getIntegerForKey(key, -1);
            const bool isShipped = std::find(shipped.begin(), shipped.end(), n) != shipped.end();
            EXPECT_EQ(medals[n], isShipped ? 3 : 0) << key;
            std::snprintf(key, sizeof key, "level_time_%02d", n);
            EXPECT_EQ(store.getIntegerForKey(key, -1), 0) << key << ": only story runs were played";
            if (isShipped) lastShipped = n;
        }
    }
    // Going on from the last level won moves the furthest level one past it.
    const int currentLevel = store.getIntegerForKey("currentLevel", -1);
    EXPECT_EQ(currentLevel, lastShipped + 1);

    // Every star and enemy picked up in any attempt counts for life; a gold run takes them all.
    EXPECT_EQ(store.getIntegerForKey("totalStars", -1), g.starsGained);
    EXPECT_EQ(store.getIntegerForKey("totalEnemies", -1), g.enemiesGained);
    if (g.deaths == 0) {
        EXPECT_EQ(g.starsGained, g.starsTotal);
        EXPECT_EQ(g.enemiesGained, g.enemiesKilled);
    }

    // The figures of the last run's session (it loaded the store the earlier volumes left) against the
    // medal arithmetic done here on the store itself.
    const std::string& json = g.lastJson;
    EXPECT_EQ(num(json, "current_level"), currentLevel);
    EXPECT_EQ(num(json, "total_stars"), g.starsGained);
    const std::vector<double> volumeMedals = progressList(json, "volume_medals");
    const std::vector<double> volumeGold = progressList(json, "volume_gold_medals");
    const std::vector<double> progress = progressList(json, "medals_progress");
    const std::vector<double> need = progressList(json, "need_medals_to_unlock");
    ASSERT_EQ(volumeMedals.size(), size_t(kVolumes)) << json;
    ASSERT_EQ(volumeGold.size(), size_t(kVolumes)) << json;
    ASSERT_EQ(progress.size(), size_t(kVolumes)) << json;
    ASSERT_EQ(need.size(), size_t(kVolumes)) << json;
    int total = 0, lastMedalVol = 0;
    for (int i = 0; i < kVolumes; ++i) {
        int sum = 0, gold = 0;
        for (int n = i * kPerVolume + 1; n <= (i + 1) * kPerVolume; ++n) {
            sum += medals[n];
            gold += medals[n] == 3 ? 1 : 0;
        }
        total += sum;
        if (i > 0 && sum > 0) lastMedalVol = i;
        EXPECT_EQ(volumeMedals[i], sum) << "volume " << i + 1;
        EXPECT_EQ(volumeGold[i], gold) << "volume " << i + 1;
        // Gold medals among levels 1..15i that are not past the furthest level.
        int g15 = 0;
        for (int n = 1; n <= kPerVolume * i; ++n)
            g15 += medals[n] == 3 && n <= currentLevel ? 1 : 0;
        const double expected = i == 0 ? 1.0 : std::clamp(double(g15) / double(kPerVolume * i - 5), 0.0, 1.0);
        EXPECT_NEAR(progress[i], expected, 1e-5) << "volume index " << i;
        EXPECT_EQ(need[i], i == 0 ? 0 : std::max(0, kPerVolume * i - g15 - 5)) << "volume index " << i;
    }
    EXPECT_EQ(num(json, "total_medals"), total);
    EXPECT_EQ(num(json, "total_time_score"), 0);
    EXPECT_EQ(num(json, "last_medal_vol"), lastMedalVol);
}

TEST_F(WholeGameTest, PlayedAgainFromScratchEveryLevelEndsTheSame) {
    const WholeGame first = play("first");
    const WholeGame second = play("second");
    if (HasFailure()) return;
    ASSERT_FALSE(first.hashes.empty());
    for (const auto& [level, hash] : first.hashes) {
        EXPECT_NE(hash, "null") << "level " << level;
        EXPECT_EQ(second.hashes.at(level), hash) << "level " << level;
    }
}

}  // namespace
